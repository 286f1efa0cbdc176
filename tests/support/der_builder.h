// The tests' DER writer: elements built byte by byte, independently of the
// system's own encoder, so a test can fix every octet (odd tags, empty or
// oversized contents, long lengths) and check the decoders against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dertest {

// The definite length octets of `n` (short form below 0x80).
inline std::string LengthOctets(size_t n) {
  if (n < 0x80) return std::string(1, static_cast<char>(n));
  std::string body;
  for (size_t v = n; v != 0; v >>= 8) body.insert(body.begin(), static_cast<char>(v & 0xFF));
  return std::string(1, static_cast<char>(0x80 | body.size())) + body;
}

// Tag, length and content; a tag above 0xFF is written as two octets.
inline std::string Tlv(unsigned tag, std::string_view content) {
  std::string out;
  if (tag > 0xFF) out += static_cast<char>(tag >> 8);
  out += static_cast<char>(tag & 0xFF);
  out += LengthOctets(content.size());
  out.append(content);
  return out;
}

// The content octets of a dotted OBJECT IDENTIFIER (at least two arcs).
inline std::string OidContent(std::string_view dotted) {
  std::vector<uint64_t> arcs;
  size_t at = 0;
  while (at <= dotted.size()) {
    const size_t dot = dotted.find('.', at);
    const std::string part(dotted.substr(at, dot == std::string_view::npos ? dotted.npos : dot - at));
    arcs.push_back(std::strtoull(part.c_str(), nullptr, 10));
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  std::string content;
  auto base128 = [&content](uint64_t v) {
    std::string chunk(1, static_cast<char>(v & 0x7F));
    for (v >>= 7; v != 0; v >>= 7) chunk.insert(chunk.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    content += chunk;
  };
  base128(arcs[0] * 40 + (arcs.size() > 1 ? arcs[1] : 0));
  for (size_t i = 2; i < arcs.size(); ++i) base128(arcs[i]);
  return content;
}

inline std::string Oid(std::string_view dotted) { return Tlv(0x06, OidContent(dotted)); }

inline std::string Seq(const std::vector<std::string>& items) {
  std::string content;
  for (const std::string& item : items) content += item;
  return Tlv(0x30, content);
}

inline std::string Set(const std::vector<std::string>& items) {
  std::string content;
  for (const std::string& item : items) content += item;
  return Tlv(0x31, content);
}

// [n] primitive (0x80 | n) or constructed (0xA0 | n).
inline std::string Ctx(unsigned n, std::string_view content, bool constructed) {
  return Tlv((constructed ? 0xA0u : 0x80u) | n, content);
}

// Octets written as numbers: Bytes({0x05, 0x00}).
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) out += static_cast<char>(b);
  return out;
}

}  // namespace dertest
