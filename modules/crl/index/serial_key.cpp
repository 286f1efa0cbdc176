#include "modules/crl/index/serial_key.h"

#include <algorithm>
#include <vector>

namespace crl {

namespace {

// Longest serial (in content octets) converted to decimal. RFC 5280 serials
// are at most 20 octets; the conversion costs the square of the length, so a
// hostile megabyte INTEGER gets no decimal text (its hex stays).
constexpr size_t kMaxDecimalOctets = 64;

constexpr char kHexDigits[] = "0123456789ABCDEF";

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

std::string MagnitudeToDecimal(std::vector<uint8_t> magnitude) {
  // Repeated division of the big-endian magnitude by 10^9; the remainders
  // are the nine-digit groups, least significant first.
  std::vector<uint32_t> groups;
  size_t first = 0;  // leading zero octets already consumed
  while (true) {
    while (first < magnitude.size() && magnitude[first] == 0) ++first;
    if (first == magnitude.size()) break;
    uint64_t rem = 0;
    for (size_t i = first; i < magnitude.size(); ++i) {
      rem = (rem << 8) | magnitude[i];
      magnitude[i] = static_cast<uint8_t>(rem / 1000000000u);
      rem %= 1000000000u;
    }
    groups.push_back(static_cast<uint32_t>(rem));
  }
  if (groups.empty()) return "0";
  std::string text = std::to_string(groups.back());
  for (size_t i = groups.size() - 1; i-- > 0;) {
    const std::string group = std::to_string(groups[i]);
    text.append(9 - group.size(), '0');
    text += group;
  }
  return text;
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
  const std::string_view shortest = Shortest(octets);
  std::string hex;
  hex.reserve(shortest.size() * 2);
  for (char c : shortest) {
    const auto b = static_cast<uint8_t>(c);
    hex.push_back(kHexDigits[b >> 4]);
    hex.push_back(kHexDigits[b & 0x0F]);
  }
  return hex;
}

std::string SerialKeyToDecimal(const SerialKey& key, uint32_t offset) {
  const std::string octets = ValueOctets(key, offset);
  const std::string_view value = Shortest(octets);
  if (value.size() > kMaxDecimalOctets) return {};
  if (value.size() <= 8) {
    // Fits a 64-bit signed integer.
    uint64_t bits = static_cast<uint8_t>(value[0]) >= 0x80 ? ~uint64_t{0} : 0;
    for (char c : value) bits = (bits << 8) | static_cast<uint8_t>(c);
    return std::to_string(static_cast<int64_t>(bits));
  }
  std::vector<uint8_t> magnitude(value.begin(), value.end());
  const bool negative = magnitude[0] >= 0x80;
  if (negative) {
    // Two's complement: invert and add one.
    for (uint8_t& b : magnitude) b = static_cast<uint8_t>(~b);
    for (size_t i = magnitude.size(); i-- > 0;) {
      if (++magnitude[i] != 0) break;
    }
  }
  std::string text = MagnitudeToDecimal(std::move(magnitude));
  return negative ? "-" + text : text;
}

}  // namespace crl
