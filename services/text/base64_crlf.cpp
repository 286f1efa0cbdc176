/*
 * Encodes bytes as standard padded Base64, with CRLF after every 76 output characters.
 */
#include "services/text/base64_crlf.h"

namespace kroServices {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineChars = 76;

void EncodeRange(const unsigned char* bytes, size_t n, std::string& out) {
  // Reserves about 78 characters per 57 input bytes (76 plus CRLF), with room for the last line.
  out.reserve(n / 57 * 78 + 80);
  int onLine = 0;
  size_t i = 0;
  for (; i < n; i += 3) {
    const size_t group = n - i < 3 ? n - i : 3;
    uint32_t bits = static_cast<uint32_t>(bytes[i]) << 16;
    if (group > 1) bits |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (group > 2) bits |= bytes[i + 2];
    // A group of g bytes yields g+1 characters: 1 byte gives 2, 2 give 3, 3 give 4; padding
    // follows separately.
    for (size_t c = 0; c <= group; ++c) out += kAlphabet[(bits >> (18 - 6 * c)) & 0x3F];
    onLine += static_cast<int>(group) + 1;
    // Only data characters count toward a line: 19 full groups make exactly 76.
    if (onLine >= kLineChars) {
      out += "\r\n";
      onLine = 0;
    }
    if (group == 1) out += "==";
    if (group == 2) out += "=";
  }
}

}  // namespace

void Base64EncodeCrlf(const unsigned char* bytes, const int32_t* length, std::string& out) {
  out.clear();
  if (bytes == nullptr || length == nullptr || *length <= 0) return;
  EncodeRange(bytes, static_cast<size_t>(*length), out);
}

void Base64EncodeStringCrlf(const std::string& bytes, std::string& out) {
  // An empty string returns before clear(), so out keeps what it held.
  if (bytes.empty()) return;
  out.clear();
  EncodeRange(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
}

}  // namespace kroServices
