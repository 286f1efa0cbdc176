#include "modules/oid/oid_conversions.h"

#include <cstdint>
#include <string_view>

#include "kernel/asn1/oid_text.h"

namespace {

// The content octets an input designates (see DecodeOidToDotted).
//
//   AlgorithmIdentifier ::= SEQUENCE {
//     algorithm   OBJECT IDENTIFIER,
//     parameters  ANY DEFINED BY algorithm OPTIONAL }
//
// Only a short-form outer length counts; the inner element's length may be
// short or 0x81-0x84 with one to four octets, and must end inside the
// SEQUENCE. False when the SEQUENCE holds no such element.
bool SelectContent(const uint8_t* data, size_t size, std::string_view& content) {
  const auto whole = [&](uint8_t tag) {
    return size >= 2 && data[0] == tag && data[1] < 0x80 && size == size_t{data[1]} + 2;
  };
  if (whole(0x30)) {
    const uint8_t* inner = data + 2;
    const size_t innerSize = data[1];
    if (innerSize < 2 || inner[0] != 0x06) return false;
    size_t header = 2;
    uint64_t length = inner[1];
    if (length >= 0x80) {
      const size_t octets = length - 0x80;
      if (octets < 1 || octets > 4 || header + octets > innerSize) return false;
      length = 0;
      for (size_t i = 0; i < octets; ++i) length = (length << 8) | inner[2 + i];
      header += octets;
    }
    if (length > innerSize - header) return false;
    content = std::string_view(reinterpret_cast<const char*>(inner + header),
                               static_cast<size_t>(length));
    return true;
  }
  if (whole(0x06)) {
    content = std::string_view(reinterpret_cast<const char*>(data + 2), data[1]);
    return true;
  }
  content = std::string_view(reinterpret_cast<const char*>(data), size);
  return true;
}

// The whole subidentifiers of `content` without their leading 0x80 octets
// (which add nothing to the value); an unfinished last one is left out.
std::string WholeSubidentifiers(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  size_t start = 0;
  while (start < content.size()) {
    size_t end = start;
    while (end < content.size() && (static_cast<uint8_t>(content[end]) & 0x80) != 0) ++end;
    if (end == content.size()) break;
    size_t first = start;
    while (first < end && static_cast<uint8_t>(content[first]) == 0x80) ++first;
    out.append(content.substr(first, end + 1 - first));
    start = end + 1;
  }
  return out;
}

// The arc without its leading zeros (empty for the value 0).
std::string_view WithoutLeadingZeros(std::string_view arc) {
  const size_t first = arc.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : arc.substr(first);
}

// Value of a run of at most a few decimal digits.
unsigned SmallValue(std::string_view digits) {
  unsigned v = 0;
  for (const char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

// Digits only, at least one, at most the cap once leading zeros are left out.
bool IsArc(std::string_view arc) {
  if (arc.empty()) return false;
  for (const char c : arc) {
    if (c < '0' || c > '9') return false;
  }
  return WithoutLeadingZeros(arc).size() <= kMaxOidArcDigits;
}

// The arcs' rules: digits, none empty, first arc 0-2, second below 40 under 0
// and 1. A single arc passes here; it gives no octets.
bool IsDottedOid(std::string_view text) {
  unsigned firstArc = 0;
  for (size_t index = 0;; ++index) {
    const size_t dot = text.find('.');
    const std::string_view arc = text.substr(0, dot);
    if (!IsArc(arc)) return false;
    const std::string_view value = WithoutLeadingZeros(arc);
    if (index == 0) {
      if (value.size() > 1 || SmallValue(value) > 2) return false;
      firstArc = SmallValue(value);
    } else if (index == 1 && firstArc < 2) {
      if (value.size() > 2 || SmallValue(value) >= 40) return false;
    }
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

// Whether every subidentifier of encoded content fits the decoder's cap, so
// what one direction makes the other reads back.
bool ArcsWithinCap(const std::string& content) {
  size_t run = 0;
  for (const char c : content) {
    if (++run > asn1::kMaxOidArcOctets) return false;
    if ((static_cast<uint8_t>(c) & 0x80) == 0) run = 0;
  }
  return true;
}

}  // namespace

kroStatus DecodeOidToDotted(const unsigned char* data, int length, std::string& text) {
  text.clear();
  if (data == nullptr || length < 0) return KRO_E_INVALID_ARG;
  if (length == 0) return KRO_E_DECODE;
  std::string_view content;
  if (!SelectContent(data, static_cast<size_t>(length), content)) return KRO_E_DECODE;
  const std::string subidentifiers = WholeSubidentifiers(content);
  if (subidentifiers.empty() ||
      !asn1::DecodeOidContent(reinterpret_cast<const uint8_t*>(subidentifiers.data()),
                              subidentifiers.size(), text)) {
    text.clear();
    return KRO_E_DECODE;
  }
  return KRO_OK;
}

kroStatus EncodeDottedOid(const std::string& dotted, std::string& content) {
  if (dotted.empty()) return KRO_E_INVALID_ARG;
  if (!IsDottedOid(dotted)) return KRO_E_DECODE;
  std::string bytes = asn1::EncodeOidContentString(dotted);
  if (bytes.empty() || !ArcsWithinCap(bytes)) return KRO_E_DECODE;
  content = std::move(bytes);
  return KRO_OK;
}
