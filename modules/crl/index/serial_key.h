// SerialKey: the sort key of a revoked serial number in the revoked-serial
// index, and the serial numbers a key and an offset stand for.
//
//   CertificateSerialNumber ::= INTEGER
//
// A key splits the INTEGER's content octets into the last four (`number`)
// and the rest (`prefix`). Keys order by `number` first, so most comparisons
// never touch the prefix bytes; serials of at most four octets keep their
// signed value as a 32-bit pattern, so the one octet FF is 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crl {

struct SerialKey {
  // All content octets except the last four; empty for at most four octets.
  std::string prefix;
  // The last four octets big-endian (more than four octets), or the signed
  // value of one to four octets as its 32-bit pattern; 0 for no octets.
  uint32_t number = 0;

  // Sets the key from the content octets of a DER INTEGER.
  void Set(std::string_view serial);

  // `number` as unsigned first, then `prefix` as unsigned bytes (a proper
  // prefix first).
  static bool Less(const SerialKey& a, const SerialKey& b) {
    if (a.number != b.number) return a.number < b.number;
    return a.prefix < b.prefix;
  }
  bool operator==(const SerialKey& other) const = default;
};

// The serial at `offset` positions after the key's (the low word advances
// modulo 2^32, the prefix stays): with an empty prefix the signed 32-bit value
// of the low word, otherwise prefix * 2^32 + low with the prefix read as a
// two's-complement integer.
//
// Decimal text, "-" before a negative value.
std::string SerialKeyToDecimal(const SerialKey& key, uint32_t offset);
// Upper-case hex of the value's shortest DER INTEGER content.
std::string SerialKeyToHex(const SerialKey& key, uint32_t offset);

}  // namespace crl
