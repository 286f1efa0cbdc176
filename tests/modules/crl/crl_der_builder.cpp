/*
 * Builds test CRLs by nesting Tlv calls: names as SEQUENCEs of one-attribute SETs, extensions,
 * revoked entries, then the whole CertificateList. BuildCrl is the entry point. It encodes
 * spec.revoked through RevokedEntry, which uses Extension for the reason code. No field is
 * checked, so every value reaches the output exactly as given.
 */
#include "tests/modules/crl/crl_der_builder.h"

namespace crltest {

// A country RDN holding DE always comes first. O, OU and CN follow in that order, each only when
// its text is not empty, so Utf8Name("X") gives two RDNs.
std::string Utf8Name(std::string_view cn, std::string_view ou, std::string_view o) {
  auto rdn = [](std::string_view oid, std::string_view value) {
    return Tlv(0x31, Tlv(0x30, Oid(oid) + Tlv(0x0C, value)));
  };
  std::string rdns = rdn("2.5.4.6", "DE");
  if (!o.empty()) rdns += rdn("2.5.4.10", o);
  if (!ou.empty()) rdns += rdn("2.5.4.11", ou);
  if (!cn.empty()) rdns += rdn("2.5.4.3", cn);
  return Tlv(0x30, rdns);
}

std::string Extension(std::string_view oid, std::string_view value, bool critical) {
  std::string body = Oid(oid);
  // The critical BOOLEAN is written only when true, as one FF octet, because DER leaves a FALSE
  // default out.
  if (critical) body += Tlv(0x01, std::string(1, '\xFF'));
  body += Tlv(0x04, value);
  return Tlv(0x30, body);
}

std::string RevokedEntry(const RevokedSpec& entry) {
  std::string body = Tlv(0x02, entry.serial);
  if (entry.withTime) body += Tlv(0x17, entry.time);
  // A negative code writes no entry extensions. Otherwise one ENUMERATED octet goes into a reason
  // extension: reason 1 gives 0A 01 01 inside the extnValue.
  if (entry.reason >= 0) {
    const std::string reason = Tlv(0x0A, std::string(1, static_cast<char>(entry.reason)));
    body += Tlv(0x30, Extension("2.5.29.21", reason));
  }
  return Tlv(0x30, body);
}

std::string BuildCrl(const CrlSpec& spec, const std::string& entries) {
  const std::string sha256Rsa = Tlv(0x30, Oid("1.2.840.113549.1.1.11") + Tlv(0x05, ""));
  std::string tbs;
  if (spec.version) tbs += Tlv(0x02, std::string(1, '\x01'));
  tbs += sha256Rsa;
  tbs += spec.issuer;
  tbs += Tlv(spec.thisUpdateTag, spec.thisUpdate);
  if (!spec.nextUpdate.empty()) tbs += Tlv(spec.nextUpdateTag, spec.nextUpdate);
  // When revokedPresent is false, no list is written, even if `entries` is given. When `entries`
  // is not empty, it replaces spec.revoked.
  if (spec.revokedPresent) {
    if (!entries.empty()) {
      tbs += Tlv(0x30, entries);
    } else {
      std::string list;
      for (const RevokedSpec& entry : spec.revoked) list += RevokedEntry(entry);
      tbs += Tlv(0x30, list);
    }
  }
  if (!spec.extensions.empty()) {
    std::string list;
    for (const std::string& extension : spec.extensions) list += extension;
    tbs += Tlv(0xA0, Tlv(0x30, list));
  }
  // The same AlgorithmIdentifier appears inside tbs and after it. The signature BIT STRING takes
  // spec.signature as content, so the caller supplies the unused-bits octet.
  return Tlv(0x30, Tlv(0x30, tbs) + sha256Rsa + Tlv(0x03, spec.signature));
}

}  // namespace crltest
