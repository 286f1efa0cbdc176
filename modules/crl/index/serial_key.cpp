#include "modules/crl/index/serial_key.h"

#include "kernel/core/decimal_text.h"
#include "kernel/core/hex_text.h"

namespace crl {

namespace {

// Longest serial (in content octets) converted to decimal. RFC 5280 serials
// are at most 20 octets; the conversion costs the square of the length, so a
// hostile megabyte INTEGER gets no decimal text (its hex stays).
constexpr size_t kMaxDecimalOctets = 64;

// The value's two's-complement octets: prefix then the four low octets, or
// the low word alone as a signed 32-bit value.
std::string ValueOctets(const SerialKey& key, uint32_t offset) {
  const uint32_t low = key.number + offset;  // modulo 2^32
  std::string octets = key.prefix;
  octets.push_back(static_cast<char>(low >> 24));
  octets.push_back(static_cast<char>(low >> 16));
  octets.push_back(static_cast<char>(low >> 8));
  octets.push_back(static_cast<char>(low));
  return octets;
}

// Drops leading octets that DER's shortest form leaves out: 00 before an
// octet below 0x80 and FF before one of 0x80 or above.
std::string_view Shortest(std::string_view octets) {
  size_t skip = 0;
  while (octets.size() - skip >= 2) {
    const auto first = static_cast<uint8_t>(octets[skip]);
    const auto next = static_cast<uint8_t>(octets[skip + 1]);
    if ((first == 0x00 && next < 0x80) || (first == 0xFF && next >= 0x80)) {
      ++skip;
    } else {
      break;
    }
  }
  return octets.substr(skip);
}

}  // namespace

void SerialKey::Set(std::string_view serial) {
  prefix.clear();
  number = 0;
  if (serial.size() > 4) {
    prefix.assign(serial.substr(0, serial.size() - 4));
    serial.remove_prefix(serial.size() - 4);
    for (char c : serial) number = (number << 8) | static_cast<uint8_t>(c);
    return;
  }
  if (serial.empty()) return;
  // One to four octets: sign-extend the first one.
  uint32_t value = static_cast<uint8_t>(serial[0]) >= 0x80 ? 0xFFFFFFFFu : 0u;
  for (char c : serial) value = (value << 8) | static_cast<uint8_t>(c);
  number = value;
}

std::string SerialKeyToHex(const SerialKey& key, uint32_t offset) {
  const std::string octets = ValueOctets(key, offset);
  return Krnl::HexOf(Shortest(octets));
}

std::string SerialKeyToDecimal(const SerialKey& key, uint32_t offset) {
  const std::string octets = ValueOctets(key, offset);
  const std::string_view value = Shortest(octets);
  if (value.size() > kMaxDecimalOctets) return {};
  return Krnl::SignedOctetsToDecimal(value);
}

}  // namespace crl
