#include "kernel/asn1/der_header.h"

namespace asn1 {

// Identifier octets (X.690 8.1.2): class and constructed bit in the first
// byte; tag number 31 there announces further tag octets. Of those forms
// only the two-byte application tags 5F xx and 7F xx of card-verifiable
// certificates are read.
// Length octets (X.690 8.1.3): short form below 0x80, 0x80 indefinite,
// 0x81..0x88 long form of 1 to 8 octets, 0xFF reserved.
HeaderStatus ReadDerHeader(const uint8_t* data, size_t size, DerHeader& header,
                           bool checkContent) {
  header = DerHeader{};
  if (data == nullptr || size == 0) return HeaderStatus::kTruncated;
  size_t pos = 0;
  const uint8_t first = data[pos++];
  header.constructed = (first & 0x20) != 0;
  if (first == 0x5F || first == 0x7F) {
    if (pos >= size) return HeaderStatus::kTruncated;
    header.tag = static_cast<uint16_t>((first << 8) | data[pos++]);
  } else if ((first & 0x1F) == 0x1F) {
    return HeaderStatus::kBadTag;
  } else {
    header.tag = first;
  }

  if (pos >= size) return HeaderStatus::kTruncated;
  const uint8_t lead = data[pos++];
  if (lead < 0x80) {
    header.length = lead;
  } else if (lead == 0x80) {
    header.indefinite = true;
  } else {
    const size_t count = lead & 0x7F;
    if (count > 8) return HeaderStatus::kBadLength;  // 0x89..0xFF
    if (size - pos < count) return HeaderStatus::kTruncated;
    uint64_t length = 0;
    for (size_t i = 0; i < count; ++i) length = (length << 8) | data[pos++];
    header.length = length;
  }
  header.headerSize = static_cast<uint32_t>(pos);
  if (checkContent && !header.indefinite && header.length > size - pos) {
    return HeaderStatus::kTooLong;
  }
  return HeaderStatus::kOk;
}

}  // namespace asn1
