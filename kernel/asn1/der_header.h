// Bounds-checked reader of one BER/DER element header (tag and length octets).
#pragma once

#include <cstddef>
#include <cstdint>

namespace asn1 {

struct DerHeader {
  uint16_t tag = 0;          // one byte, or 0x5Fxx / 0x7Fxx
  bool constructed = false;  // bit 0x20 of the first tag byte
  bool indefinite = false;   // length octet 0x80
  uint32_t headerSize = 0;   // tag and length octets
  uint64_t length = 0;       // content length (0 when indefinite)
};

enum class HeaderStatus {
  kOk,
  kTruncated,     // the header runs past the bytes available
  kBadTag,        // a high-tag-number form other than 5F xx / 7F xx
  kBadLength,     // reserved length octet 0xFF, or more than 8 length octets
  kTooLong,       // the content would run past the bytes available
};

// Reads the header at data[0..size). Only 0x5F and 0x7F start two-byte tags;
// any other first byte with tag number 31 (low five bits all set) is kBadTag.
// Long-form lengths of 1 to 8 octets are read into 64 bits (leading zero
// octets allowed, as in BER). With `checkContent`, a definite length larger
// than what follows the header is kTooLong. Nothing is read past `size`.
HeaderStatus ReadDerHeader(const uint8_t* data, size_t size, DerHeader& header,
                           bool checkContent = true);

}  // namespace asn1
