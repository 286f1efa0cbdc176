// Writes CRLs as raw DER for the tests and the benchmark: any serial (empty,
// negative, twenty octets), any time text and tag, entries without dates,
// reasons the builders of other libraries refuse. The signature is whatever
// bytes the caller gives; the decoder does not verify it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/der_builder.h"

namespace crltest {

using dertest::Oid;
using dertest::Tlv;

std::string Utf8Name(std::string_view cn, std::string_view ou = {}, std::string_view o = {});

// One revoked entry.
struct RevokedSpec {
  std::string serial;             // INTEGER content octets
  std::string time = "230101100000Z";
  bool withTime = true;           // false: no revocationDate at all
  int reason = -1;                // CRLReason code, -1 for none
};

struct CrlSpec {
  bool version = true;
  std::string issuer = Utf8Name("Test CA", "Unit", "Org");
  std::string thisUpdate = "231231235959Z";
  uint8_t thisUpdateTag = 0x17;
  std::string nextUpdate = "240131235959Z";  // empty: absent
  uint8_t nextUpdateTag = 0x17;
  bool revokedPresent = true;                // false: no revokedCertificates element
  std::vector<RevokedSpec> revoked;
  std::vector<std::string> extensions;       // whole Extension elements
  std::string signature = std::string(1, '\0') + std::string(8, '\x5A');  // BIT STRING content
};

// One revoked entry's DER (SEQUENCE { serial, date, extensions }).
std::string RevokedEntry(const RevokedSpec& entry);
// The CertificateList; `entries` (when not empty) replaces the encoding of
// spec.revoked with already encoded entries.
std::string BuildCrl(const CrlSpec& spec, const std::string& entries = {});
// An Extension element.
std::string Extension(std::string_view oid, std::string_view value, bool critical = false);

}  // namespace crltest
