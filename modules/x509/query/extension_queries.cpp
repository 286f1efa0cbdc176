// Field queries that decode one extension value.
#include <string>
#include <vector>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/runtime/event_mutex.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/pkix/extensions/name_ext.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/x509/model/x509_locks.h"
#include "modules/pkix/names/name_export.h"
#include "modules/pkix/names/names.h"
#include "modules/x509/query/ckro_dec_resp_cert.h"

namespace Krnl {

namespace {

constexpr const char* kOidKeyUsage = "2.5.29.15";
constexpr const char* kOidExtKeyUsage = "2.5.29.37";
constexpr const char* kOidSubjectAltName = "2.5.29.17";
constexpr const char* kOidCrlDistributionPoints = "2.5.29.31";
constexpr const char* kOidAuthorityInfoAccess = "1.3.6.1.5.5.7.1.1";

// KeyUsage bits 0 (digitalSignature) to 8 (decipherOnly).
constexpr size_t kKeyUsageBits = 9;

}  // namespace

// KeyUsage ::= BIT STRING { digitalSignature (0), nonRepudiation (1),
//   keyEncipherment (2), dataEncipherment (3), keyAgreement (4),
//   keyCertSign (5), cRLSign (6), encipherOnly (7), decipherOnly (8) }
kroStatus CkroDecRespCert::KeyUsageBits(std::string& out) const {
  std::string value;
  int32_t critical = 0;
  if (!GetExtensionValue(value, critical, kOidKeyUsage) || value.empty()) {
    return KRO_E_INVALID_ARG;
  }
  if (value.size() <= 1) return KRO_E_DECODE;
  // Octet 0 of the content is the unused-bits count (not applied); octets
  // that are not there count as 0. A value that does not decode as a whole
  // still gives the bits of what did.
  out = asn1::NamedBits(x509::DecodeKeyUsage(value).content, kKeyUsageBits);
  if (out.empty()) out.assign(kKeyUsageBits, '0');
  return KRO_OK;
}

// ExtKeyUsageSyntax ::= SEQUENCE SIZE (1..MAX) OF KeyPurposeId
kroStatus CkroDecRespCert::ExtKeyUsage(int32_t& critical,
                                       std::vector<std::string>& purposes) const {
  std::string value;
  int32_t flag = 0;
  if (!GetExtensionValue(value, flag, kOidExtKeyUsage) || value.empty()) return KRO_E_NO_VALUE;
  critical = flag;
  EventMutexGuard lock(&x509::SchemaLock);
  const x509::CkroTempParse parsed(value);
  if (!parsed.ok()) return KRO_OK;
  purposes = x509::DecodeExtKeyUsage(parsed.root(), parsed.input()).purposes;
  return KRO_OK;
}

// CRLDistributionPoints ::= SEQUENCE SIZE (1..MAX) OF DistributionPoint
kroStatus CkroDecRespCert::CrlUrls(std::vector<std::string>& urls) const {
  std::string value;
  int32_t critical = 0;
  if (!GetExtensionValue(value, critical, kOidCrlDistributionPoints) || value.empty()) {
    return KRO_E_NO_VALUE;
  }
  EventMutexGuard lock(&x509::SchemaLock);
  const x509::CkroTempParse parsed(value);
  if (!parsed.ok()) return KRO_OK;
  x509::DistributionPointsRecord points;
  if (x509::DecodeDistributionPoints(points, parsed.root(), parsed.input())) {
    x509::CollectCrlUrls(points, urls);
  }
  return KRO_OK;
}

// AuthorityInfoAccessSyntax ::= SEQUENCE SIZE (1..MAX) OF AccessDescription
// The OCSP URIs are handed out as their raw bytes, like the CRL URIs.
kroStatus CkroDecRespCert::OcspUrls(std::vector<std::string>& urls) const {
  std::string value;
  int32_t critical = 0;
  if (!GetExtensionValue(value, critical, kOidAuthorityInfoAccess) || value.empty()) {
    return KRO_E_NO_VALUE;
  }
  EventMutexGuard lock(&x509::SchemaLock);
  const x509::CkroTempParse parsed(value);
  if (!parsed.ok()) return KRO_OK;
  x509::InfoAccessRecord access;
  if (x509::DecodeInfoAccess(access, parsed.root(), parsed.input())) {
    x509::CollectOcspUrlsRaw(access, urls);
  }
  return KRO_OK;
}

// SubjectAltName ::= GeneralNames: the pairs of the first GeneralName, from
// the list under its lowest code.
kroStatus CkroDecRespCert::ExportSubjectAltName(TextTuple** list, int32_t* count) const {
  std::string value;
  int32_t critical = 0;
  const std::vector<x509::AttrPair> none;
  if (!GetExtensionValue(value, critical, kOidSubjectAltName) || value.empty()) {
    return x509::ExportNamePairs(none, {}, list, count);
  }
  EventMutexGuard lock(&x509::SchemaLock);
  const x509::CkroTempParse parsed(value);
  // Only the first GeneralName is read.
  x509::GeneralNameRecord first;
  const asn1::Node element = asn1::NodeChild(parsed.root(), 0);
  if (!parsed.ok() || !element.IsSet() ||
      !x509::DecodeGeneralName(first, element, parsed.input()) || first.lists.empty()) {
    return x509::ExportNamePairs(none, {}, list, count);
  }
  return x509::ExportNamePairs(first.lists.begin()->second, parsed.input(), list, count);
}

}  // namespace Krnl
