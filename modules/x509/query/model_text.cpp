#include "modules/x509/query/model_text.h"

#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/runtime/event_mutex.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/pkix/extensions/name_ext.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/pkix/names/names.h"
#include "modules/x509/model/x509_locks.h"

namespace x509 {

namespace {

constexpr const char* kOidBasicConstraints = "2.5.29.19";
constexpr const char* kOidCrlDistributionPoints = "2.5.29.31";
constexpr const char* kOidValidityModel = "1.3.6.1.4.1.8301.3.5";

// The DER of an extension's value, empty when the model has no such
// extension.
std::string ExtensionDer(const CertificateModel& model, const char* oid) {
  const ExtensionEntry* found = FindExtension(model.extensions, oid);
  if (found == nullptr) return {};
  return NodeContent(found->value, model.extensions.input);
}

}  // namespace

// BasicConstraints ::= SEQUENCE { cA BOOLEAN DEFAULT FALSE,
//                                 pathLenConstraint INTEGER (0..MAX) OPTIONAL }
void BasicConstraintsFlags(const CertificateModel& model, int32_t* isCA, int32_t* selfIssued) {
  EventMutexGuard lock(&ModelLock);
  *isCA = 0;
  *selfIssued = 0;
  const std::string value = ExtensionDer(model, kOidBasicConstraints);
  if (!value.empty()) {
    const CkroTempParse parsed(value);
    if (DecodeBasicConstraints(parsed.root(), parsed.input()).isCa) *isCA = 1;
  }
  // Self-issued: the short names (last CN, else OU, else O) are equal; two
  // names without any of them count as equal.
  NameRecord issuerName;
  NameRecord subjectName;
  DecodeName(issuerName, model.issuer, model.input);
  DecodeName(subjectName, model.subject, model.input);
  if (ShortName(issuerName) == ShortName(subjectName)) *selfIssued = 1;
}

void ValidityModelText(const CertificateModel& model, std::string& out) {
  EventMutexGuard lock(&ModelLock);
  out.clear();
  const std::string value = ExtensionDer(model, kOidValidityModel);
  if (value.empty()) return;
  const CkroTempParse parsed(value);
  if (!parsed.ok()) return;
  const asn1::AObjRef* first = parsed.root()->Child(0);
  if (first != nullptr) out = NodeContent(*first, parsed.input());
}

// The directory name of the first cRLIssuer GeneralName of the first
// distribution point; the distributionPoint [0] name is not looked at.
void CrlDpNameText(const CertificateModel& model, std::string& out) {
  EventMutexGuard lock(&ModelLock);
  out.clear();
  const std::string value = ExtensionDer(model, kOidCrlDistributionPoints);
  if (value.empty()) return;
  const CkroTempParse parsed(value);
  if (!parsed.ok()) return;
  DistributionPointsRecord points;
  if (!DecodeDistributionPoints(points, parsed.root(), parsed.input()) || points.points.empty()) {
    return;
  }
  const DistributionPointRecord& point = points.points.front();
  if (!point.crlIssuer.IsSet() || point.crlIssuer->names.empty()) return;
  const GeneralNameRecord& name = point.crlIssuer->names.front();
  if (name.type != kGnDirectoryName) return;
  out = DirectoryNameDer(name);
}

}  // namespace x509
