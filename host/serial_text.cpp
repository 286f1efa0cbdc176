#include "host/serial_text.h"

#include <string_view>

#include "host/der_reader.h"
#include "kernel/core/hex_text.h"

namespace krohost {

namespace {

// The hex digits of `text`: all hex, or octets of two digits between colons.
bool Digits(std::string_view text, std::string* digits) {
  digits->clear();
  const bool colons = text.find(':') != std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (colons && i % 3 == 2) {
      if (c != ':') return false;
      continue;
    }
    if (Krnl::HexDigitValue(c) < 0) return false;
    digits->push_back(c);
  }
  // "a1:" and ":a1" leave an octet short.
  if (colons && text.size() % 3 != 2) return false;
  return !digits->empty();
}

std::string Octets(const std::string& digits) {
  const std::string even = digits.size() % 2 == 1 ? "0" + digits : digits;
  std::string out;
  for (size_t i = 0; i < even.size(); i += 2) {
    const int high = Krnl::HexDigitValue(even[i]);
    out.push_back(static_cast<char>(high * 16 + Krnl::HexDigitValue(even[i + 1])));
  }
  return out;
}

bool TopBit(const std::string& octets) {
  return !octets.empty() && (static_cast<unsigned char>(octets[0]) & 0x80) != 0;
}

// 2^(8n) - `octets` in the same n octets: invert and add one. It turns a
// magnitude into its negative's two's complement and back.
std::string Negated(std::string_view octets) {
  std::string t(octets);
  for (char& c : t) c = static_cast<char>(~static_cast<unsigned char>(c));
  for (size_t i = t.size(); i-- > 0;) {
    const unsigned char next = static_cast<unsigned char>(t[i]) + 1;
    t[i] = static_cast<char>(next);
    if (next != 0) break;
  }
  return t;
}

// The minimal two's-complement content of the magnitude `m` (big-endian,
// no leading zero octets), negated when `negative`.
std::string MinimalContent(const std::string& m, bool negative) {
  if (m.empty()) return std::string(1, '\0');
  if (!negative) return TopBit(m) ? std::string(1, '\0') + m : m;
  const std::string t = Negated(m);
  // Without its top bit the pattern would read positive: one more FF octet.
  if (!TopBit(t)) return std::string(1, '\xFF') + t;
  // A leading FF is redundant while the next octet carries the sign.
  size_t skip = 0;
  while (skip + 1 < t.size() && static_cast<unsigned char>(t[skip]) == 0xFF &&
         (static_cast<unsigned char>(t[skip + 1]) & 0x80) != 0) {
    ++skip;
  }
  return t.substr(skip);
}

}  // namespace

bool SerialContents(const std::string& text, std::vector<std::string>* contents) {
  contents->clear();
  std::string_view rest = text;
  // openssl x509 -text prints a negative serial longer than 8 octets as
  // "(Negative)7f:c5:..." (its magnitude), anything shorter as "-5".
  constexpr std::string_view kNegative = "(Negative)";
  bool negative = false;
  if (rest.substr(0, kNegative.size()) == kNegative) {
    rest.remove_prefix(kNegative.size());
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    negative = true;
  } else if (!rest.empty() && rest.front() == '-') {
    rest.remove_prefix(1);
    negative = true;
  }
  if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    rest.remove_prefix(2);
  }
  std::string digits;
  if (!Digits(rest, &digits)) return false;
  const std::string typed = Octets(digits);
  const size_t first = typed.find_first_not_of('\0');
  const std::string magnitude = first == std::string::npos ? std::string() : typed.substr(first);
  const std::string minimal = MinimalContent(magnitude, negative);
  contents->push_back(minimal);
  if (!negative && typed != minimal && !TopBit(typed)) contents->push_back(typed);
  return true;
}

std::string ShownSerial(std::string_view content) {
  if (content.empty() || (static_cast<unsigned char>(content[0]) & 0x80) == 0) {
    return Krnl::HexOf(content);
  }
  const std::string magnitude = Negated(content);
  // Of a DER INTEGER the fewest octets (a top bit set leaves the magnitude
  // non-zero); content in more octets than DER writes keeps its length, so
  // the padding shows as it does for a positive one (0005, -0005).
  const size_t first = IsDerInteger(content) ? magnitude.find_first_not_of('\0') : 0;
  return "-" + Krnl::HexOf(std::string_view(magnitude).substr(first));
}

}  // namespace krohost
