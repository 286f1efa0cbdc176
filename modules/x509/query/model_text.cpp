// The model's text operations shared by the field queries and the XML
// document.
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/runtime/event_mutex.h"
#include "modules/pkix/extensions/name_ext.h"
#include "modules/x509/model/certificate_model.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/x509/model/x509_locks.h"
#include "modules/pkix/names/names.h"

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
void CertificateModel::BasicConstraintsFlags(int32_t* isCA, int32_t* selfIssued) const {
  EventMutexGuard lock(&ModelLock);
  *isCA = 0;
  *selfIssued = 0;
  const std::string value = ExtensionDer(*this, kOidBasicConstraints);
  if (!value.empty()) {
    const CkroTempParse parsed(value);
    const asn1::AObjList* list = parsed.ok() ? parsed.root()->Children() : nullptr;
    if (list != nullptr) {
      for (const asn1::AObjRef& element : *list) {
        if (asn1::IsTrueBoolean(element, parsed.input())) {
          *isCA = 1;
          break;
        }
      }
    }
  }
  // Self-issued: the short names (last CN, else OU, else O) are equal; two
  // names without any of them count as equal.
  NameRecord issuerName;
  NameRecord subjectName;
  DecodeName(issuerName, issuer, input);
  DecodeName(subjectName, subject, input);
  if (ShortName(issuerName) == ShortName(subjectName)) *selfIssued = 1;
}

void CertificateModel::ValidityModelText(std::string& out) const {
  EventMutexGuard lock(&ModelLock);
  out.clear();
  const std::string value = ExtensionDer(*this, kOidValidityModel);
  if (value.empty()) return;
  const CkroTempParse parsed(value);
  if (!parsed.ok()) return;
  const asn1::AObjRef* first = parsed.root()->Child(0);
  if (first != nullptr) out = NodeContent(*first, parsed.input());
}

// The directory name of the first cRLIssuer GeneralName of the first
// distribution point; the distributionPoint [0] name is not looked at.
void CertificateModel::CrlDpNameText(std::string& out) const {
  EventMutexGuard lock(&ModelLock);
  out.clear();
  const std::string value = ExtensionDer(*this, kOidCrlDistributionPoints);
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
