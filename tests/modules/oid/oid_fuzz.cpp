// Fuzz target: the OID registry's conversions through its exports.
//
// Each input is taken as DER (content octets, an OID element or an
// AlgorithmIdentifier) and as dotted text. The oracle: a decoded text is a
// valid dotted OID that encodes to content decoding to the same text, and an
// encoded text decodes back to itself without leading zeros. Content octets
// that look like a wrapper are read as one by design, so they are checked in
// an element of their own.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "modules/oid/oid_exports.h"

namespace {

std::string Take(void* buffer, int32_t length) {
  std::string bytes(static_cast<const char*>(buffer), static_cast<size_t>(length));
  std::free(buffer);
  return bytes;
}

bool Decode(const std::string& bytes, std::string* text) {
  void* out = nullptr;
  int32_t length = 0;
  if (kroOIDMgr_GetDotNotation(bytes.data(), static_cast<int32_t>(bytes.size()), &out, &length) !=
      KRO_OK) {
    return false;
  }
  *text = Take(out, length);
  return true;
}

bool Encode(const std::string& text, std::string* content) {
  void* out = nullptr;
  int32_t length = 0;
  if (kroOIDMgr_EncodeOID(text.data(), static_cast<int32_t>(text.size()), &out, &length) !=
      KRO_OK) {
    return false;
  }
  *content = Take(out, length);
  return true;
}

// The text the decoder reads back from content octets the encoder made; it
// must read some. Content that looks like a wrapper (30 LL ... or 06 LL ...
// spanning it exactly: OIDs under 1.8 or 0.6) is read as one by design, so
// it goes in an element of its own; nullopt when it is too long for a
// short-form element too.
std::optional<std::string> ReadBack(const std::string& content) {
  const auto first = static_cast<uint8_t>(content[0]);
  const bool looksWrapped = content.size() >= 2 && (first == 0x30 || first == 0x06) &&
                            static_cast<uint8_t>(content[1]) < 0x80 &&
                            content.size() == static_cast<uint8_t>(content[1]) + 2u;
  std::string text;
  if (!looksWrapped) {
    if (!Decode(content, &text)) std::abort();
    return text;
  }
  if (content.size() >= 0x80) return std::nullopt;
  if (!Decode(std::string(1, '\x06') + static_cast<char>(content.size()) + content, &text)) {
    std::abort();
  }
  return text;
}

// Every arc without its leading zeros (the text is known to be valid).
std::string Canonical(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    std::string arc = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    const size_t first = arc.find_first_not_of('0');
    out += first == std::string::npos ? "0" : arc.substr(first);
    if (dot == std::string::npos) return out;
    out += '.';
    start = dot + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string text;
  if (Decode(input, &text)) {
    std::string content;
    if (!Encode(text, &content)) std::abort();
    const auto again = ReadBack(content);
    if (again && *again != text) std::abort();
  }

  std::string content;
  if (Encode(input, &content)) {
    std::string dotted = input;
    if (!dotted.empty() && dotted.back() == '\0') dotted.pop_back();
    const auto back = ReadBack(content);
    if (back && *back != Canonical(dotted)) std::abort();
  }
  return 0;
}
