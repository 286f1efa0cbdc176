// Records and callbacks that pass between the application services and the
// PDF vendor's libraries. Mixed records keep the vendor's field order; words
// that carry a pointer are pointer-sized (on 32-bit the offsets below hold).
#pragma once

#include <cstddef>
#include <cstdint>

namespace App {

using PdfObject = void*;

// Bytes that belong to a vendor object: the saved document of
// PdfSecureGetPdf, the stored image of ExpaImageGetImage.
struct PdfBytes {
  const unsigned char* data;
  int32_t length;
};

// The signature information the vendor hands to CollectSignatureData. Only
// the named fields are read; the others are the vendor's.
struct PdfSignatureInfo {
  const char* text0;        // 0
  const char* text1;        // 4
  const char16_t* text2;    // 8, UTF-16
  intptr_t reserved3[4];    // 12
  const char* text5;        // 28
  intptr_t reserved8[3];    // 32
  const unsigned char* data6;  // 44
  int32_t length6;          // 48
};

// Reads up to `size` bytes into `buffer`; the count placed there, 0 at the end.
using PdfStreamReadFn = int32_t (*)(intptr_t context, unsigned char* buffer, int32_t size);

// The signed byte ranges of a signature, as a stream of the vendor's.
struct PdfByteRangeStream {
  intptr_t reserved;
  PdfStreamReadFn read;  // 4
  intptr_t context;      // 8
};

#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(PdfSignatureInfo, text2) == 8 && offsetof(PdfSignatureInfo, text5) == 28 &&
              offsetof(PdfSignatureInfo, data6) == 44 && offsetof(PdfSignatureInfo, length6) == 48);
static_assert(offsetof(PdfByteRangeStream, read) == 4 && offsetof(PdfByteRangeStream, context) == 8);
static_assert(sizeof(PdfBytes) == 8);
#endif

// The signature handler's four callbacks, in the order of its table.
using DescribeSignatureHandlerFn = int32_t (*)(const char** filterAndSubfilter);
using ForwardSignRequestFn = int32_t (*)(intptr_t a, intptr_t b);
using CollectSignatureDataFn = int32_t (*)(const PdfSignatureInfo* info,
                                           const PdfByteRangeStream* stream);
using UnusedHandlerFn = int32_t (*)(intptr_t word);

struct SignatureHandlerTable {
  DescribeSignatureHandlerFn describe;
  ForwardSignRequestFn forwardSignRequest;
  CollectSignatureDataFn collectSignatureData;
  UnusedHandlerFn unused;
};
static_assert(sizeof(SignatureHandlerTable) == 4 * sizeof(void*));

// A date of the parser: year, month, day, hour, minute, second, UTC offset.
struct PdfDate {
  int16_t year, month, day, hour, minute, second, utcOffset;
};
static_assert(sizeof(PdfDate) == 14);

struct PdfPosition {
  float x;
  float y;
};

}  // namespace App
