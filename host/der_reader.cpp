/*
 * Walks DER elements over a byte view, splitting each into tag, content and whole encoding as
 * views without copying. It also holds small helpers for a single whole-range element, a BOOLEAN's
 * value, INTEGER minimality, and definite-length encoding.
 */
#include "host/der_reader.h"

#include "kernel/asn1/der_header.h"

namespace krohost {

bool DerReader::Next(DerElement* element) {
  if (failed_ || rest_.empty()) return false;
  asn1::DerHeader header;
  const auto* data = reinterpret_cast<const uint8_t*>(rest_.data());
  // A rejected header or an indefinite length sets failed_. Later calls then return false at once,
  // and Failed tells a malformed range apart from its end.
  if (asn1::ReadDerHeader(data, rest_.size(), header) != asn1::HeaderStatus::kOk ||
      header.indefinite) {
    failed_ = true;
    return false;
  }
  const size_t size = header.headerSize + static_cast<size_t>(header.length);
  element->tag = header.tag;
  element->constructed = header.constructed;
  element->whole = rest_.substr(0, size);
  element->content = element->whole.substr(header.headerSize);
  rest_.remove_prefix(size);
  return true;
}

bool ReadSingleDer(std::string_view bytes, uint16_t tag, DerElement* element) {
  DerReader reader(bytes);
  // A valid element followed by trailing bytes fails, just as a wrong tag does.
  return reader.Next(element) && reader.AtEnd() && element->tag == tag;
}

bool ReadDerFlag(const DerElement& element, bool* value) {
  if (element.content.size() != 1) return false;
  *value = element.content[0] != 0;
  return true;
}

bool IsDerInteger(std::string_view content) {
  if (content.empty()) return false;
  if (content.size() == 1) return true;
  const auto first = static_cast<unsigned char>(content[0]);
  const auto next = static_cast<unsigned char>(content[1]);
  // For example, 00 7F and FF 80 are rejected as padded, while 00 80 (128) and FF 7F (-129) are
  // kept.
  return !(first == 0x00 && next < 0x80) && !(first == 0xFF && next >= 0x80);
}

std::string DerEncode(uint8_t tag, std::string_view content) {
  std::string out(1, static_cast<char>(tag));
  const size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<char>(n));
  } else {
    std::string octets;
    // The length octets go most significant first, with their count in the low seven bits; 300
    // content bytes give 82 01 2C.
    for (size_t v = n; v != 0; v >>= 8) octets.insert(octets.begin(), static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(0x80 | octets.size()));
    out += octets;
  }
  out.append(content);
  return out;
}

}  // namespace krohost
