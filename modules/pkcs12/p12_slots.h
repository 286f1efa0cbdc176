// The PKCS#12 module's FacetTable: 21 words at FacetBlock word 429 (byte 1716
// of the 32-bit layout), written by DecP12_InitFacet. The module writes it and
// the reference host calls through it; both use these indexes and types.
//
// The keys come out as one ByteStringList per key with five items: the key
// algorithm's OID text, the PrivateKeyInfo DER, the key-usage text (nine
// "0"/"1"), the paired certificate's DER and the local key identifier; an
// absent item is {0, NULL}. Every buffer belongs to the caller (free).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

namespace p12 {

enum P12Slot : size_t {
  kSlotInit = 0,
  kSlotGetProvider = 1,
  kSlotGetFormat = 2,
  kSlotLoad = 3,
  kSlotDecode = 4,
  kSlotRelease = 5,
  kSlotGetText = 6,
  kSlotNotSupported7 = 7,
  kSlotNotSupported8 = 8,
  kSlotSummaryGetA = 9,
  kSlotSummaryPresent10 = 10,
  kSlotSummaryPresent11 = 11,
  kSlotSummaryGetB = 12,
  kSlotSummaryGetTriple = 13,
  kSlotSummaryCount = 14,
  kSlotSummaryItem = 15,
  kSlotSummaryItemValue = 16,
  kSlotSummaryItemPair = 17,
  kSlotSummaryItemPair2 = 18,
  kSlotGetKeys = 19,
  kSlotGetUnpairedCerts = 20,
};

// Items of a key's ByteStringList.
enum P12KeyItem : size_t {
  kKeyItemAlgorithm = 0,
  kKeyItemPrivateKeyInfo = 1,
  kKeyItemKeyUsage = 2,
  kKeyItemCertificate = 3,
  kKeyItemLocalKeyId = 4,
  kKeyItems = 5,
};

extern "C" {
typedef kroStatus (*P12LoadFn)(const void* data, int32_t length, int32_t* handle);
typedef kroStatus (*P12DecodeFn)(int32_t handle, const char* password, int32_t passwordLength);
typedef kroStatus (*P12HandleFn)(int32_t handle);
typedef kroStatus (*P12BytesFn)(int32_t handle, void** out, int32_t* length);
typedef kroStatus (*P12NotSupportedFn)();
typedef kroStatus (*P12ListFn)(int32_t handle, ByteString** items, int32_t* count);
typedef kroStatus (*P12CountFn)(int32_t handle, int32_t* count);
typedef kroStatus (*P12ItemFn)(int32_t handle, uint32_t index, void** out, int32_t* length);
typedef kroStatus (*P12ItemListFn)(int32_t handle, uint32_t index, ByteString** items,
                                   int32_t* count);
typedef kroStatus (*P12GetKeysFn)(int32_t handle, ByteStringList** keys, int32_t* count);
}

}  // namespace p12
