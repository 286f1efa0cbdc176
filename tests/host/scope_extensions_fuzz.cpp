// Fuzz target: the strict readers under kro-host crl --cert (the
// extensions of a to-be-signed part, authorityKeyIdentifier,
// basicConstraints, cRLDistributionPoints, issuingDistributionPoint), the
// RFC 5280 name comparison, the text made safe to print and the whole scope
// check over them.
//
// Input: one octet n, then two values: the next n octets (at most what is
// left) and the rest. Each value goes through every reader; the two go
// into the comparison and into the scope check as the certificate's and the
// list's extensions and issuer names.
//
// Properties checked beyond "no crash": the name comparison is reflexive
// and symmetric, and a list that cannot answer has no second reason.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/crl_cert_scope.h"
#include "host/extension_list.h"
#include "host/name_match.h"
#include "host/scope_extensions.h"
#include "host/visible_text.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// CN=Test CA
const std::string kIssuer("\x30\x12\x31\x10\x30\x0E\x06\x03\x55\x04\x03\x0C\x07Test CA", 20);

void ReadAll(std::string_view value) {
  std::optional<std::string> keyId;
  krohost::ReadAuthorityKeyId(value, &keyId);
  std::vector<krohost::DistributionPoint> points;
  krohost::ReadDistributionPoints(value, kIssuer, &points);
  krohost::IssuingPoint scope;
  krohost::ReadIssuingPoint(value, kIssuer, &scope);
  std::vector<krohost::ExtensionField> fields;
  for (uint16_t holder : {krohost::kListExtensionsTag, krohost::kCertificateExtensionsTag}) {
    if (krohost::ReadExtensions(value, holder, &fields)) krohost::RepeatedExtension(fields);
  }
  krohost::IsNameEncoding(value);
  bool isCA = false;
  krohost::ReadBasicConstraints(value, &isCA);
  // Printable text passes as it is, a backslash doubled; what is escaped
  // grows at most fourfold.
  const std::string shown = krohost::VisibleText(value);
  Require(shown.size() <= 4 * value.size());
}

void Check(const krohost::CertFacts& cert, const krohost::ListFacts& list) {
  // 2026-12-13, after the lists' thisUpdate below.
  const krohost::ListScope scope = krohost::CheckListScope(cert, list, 1797120000);
  Require(scope.refusal.empty() || scope.unlistedRefusal.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = data[0] < input.size() ? data[0] : input.size();
  const std::string a(input.substr(0, split));
  const std::string b(input.substr(split));
  ReadAll(a);
  ReadAll(b);
  Require(krohost::NamesMatch(a, a));
  Require(krohost::NamesMatch(a, b) == krohost::NamesMatch(b, a));

  krohost::CertFacts cert;
  cert.serial = "\x01";
  cert.issuerDer = kIssuer;
  cert.distributionPoints = a;
  cert.authorityKeyId = b;
  krohost::ListFacts list;
  list.issuerDer = kIssuer;
  list.thisUpdate = "250101000000Z";
  list.issuingPoint = b;
  list.authorityKeyId = a;
  Check(cert, list);
  // The values as issuer names, and the scope on its own.
  cert.issuerDer = a;
  list.issuerDer = b;
  cert.authorityKeyId.reset();
  list.authorityKeyId.reset();
  Check(cert, list);
  cert.issuerDer = kIssuer;
  list.issuerDer = kIssuer;
  cert.distributionPoints.reset();
  Check(cert, list);
  cert.basicConstraints = a;
  Check(cert, list);
  return 0;
}
