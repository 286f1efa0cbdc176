#include "host/certificate_list_shape.h"

#include <algorithm>
#include <cstdint>

#include "kernel/asn1/der_header.h"
#include "kernel/asn1/tags.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

// The longest header: two tag octets, 0x88 and eight length octets.
constexpr size_t kHeaderWindow = 16;

// The header at `at` of `bytes`, which must lie within it.
bool ReadHeaderAt(std::string_view bytes, uint64_t at, asn1::DerHeader* header) {
  if (at >= bytes.size()) return false;
  const size_t window = std::min<size_t>(kHeaderWindow, bytes.size() - at);
  return asn1::ReadDerHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + at, window, *header,
                             /*checkContent=*/false) == asn1::HeaderStatus::kOk;
}

// Where the element at `at` ends within `bytes`; 0 when it runs past.
uint64_t ElementEnd(std::string_view bytes, uint64_t at, const asn1::DerHeader& header) {
  if (header.indefinite) {
    const uint64_t size =
        Krnl::FirstElementEnd(bytes.data() + at, static_cast<int64_t>(bytes.size() - at));
    return size == 0 ? 0 : at + size;
  }
  const uint64_t room = bytes.size() - at - header.headerSize;
  return header.length > room ? 0 : at + header.headerSize + header.length;
}

}  // namespace

bool IsCertificateListShape(std::string_view der) {
  asn1::DerHeader header;
  if (!ReadHeaderAt(der, 0, &header) || header.tag != asn1::kTagSequence) return false;
  const bool indefinite = header.indefinite;
  const std::string_view list =
      der.substr(0, Krnl::FirstElementEnd(der.data(), static_cast<int64_t>(der.size())));
  if (list.empty()) return false;
  uint64_t at = header.headerSize;
  static constexpr uint16_t kChildTags[] = {asn1::kTagSequence, asn1::kTagSequence,
                                            asn1::kTagBitString};
  for (const uint16_t tag : kChildTags) {
    if (!ReadHeaderAt(list, at, &header)) return false;
    // A BIT STRING may be constructed (BER); a SEQUENCE always is.
    const bool tagged =
        header.tag == tag || (tag == asn1::kTagBitString && header.tag == (tag | 0x20));
    if (!tagged) return false;
    at = ElementEnd(list, at, header);
    if (at == 0) return false;
  }
  if (!indefinite) return at == list.size();
  // Only the end-of-contents octets that close the list may follow.
  return ReadHeaderAt(list, at, &header) && header.tag == 0 && !header.indefinite &&
         header.length == 0 && at + header.headerSize == list.size();
}

}  // namespace krohost
