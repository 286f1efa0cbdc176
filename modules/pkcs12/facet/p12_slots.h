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

#include "kernel/contract/slot_table.h"
#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

namespace p12 {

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

// The description of the table: every slot from 3 on, once, in slot order.
// Slots 7 and 8 hold one function, and so do 10 and 11.
#define KRO_P12_SLOTS(X)                                                    \
  X(3, Load, P12Load, ::p12::P12LoadFn)                                     \
  X(4, Decode, P12Decode, ::p12::P12DecodeFn)                               \
  X(5, Release, P12Release, ::p12::P12HandleFn)                             \
  X(6, GetText, P12GetText, ::p12::P12BytesFn)                              \
  X(7, NotSupported7, P12NotSupported, ::p12::P12NotSupportedFn)            \
  X(8, NotSupported8, P12NotSupported, ::p12::P12NotSupportedFn)            \
  X(9, SummaryGetA, P12SummaryGetA, ::p12::P12BytesFn)                      \
  X(10, SummaryPresent10, P12SummaryPresent, ::p12::P12HandleFn)            \
  X(11, SummaryPresent11, P12SummaryPresent, ::p12::P12HandleFn)            \
  X(12, SummaryGetB, P12SummaryGetB, ::p12::P12BytesFn)                     \
  X(13, SummaryGetTriple, P12SummaryGetTriple, ::p12::P12ListFn)            \
  X(14, SummaryCount, P12SummaryCount, ::p12::P12CountFn)                   \
  X(15, SummaryItem, P12SummaryItem, ::p12::P12ItemFn)                      \
  X(16, SummaryItemValue, P12SummaryItemValue, ::p12::P12ItemFn)            \
  X(17, SummaryItemPair, P12SummaryItemPair, ::p12::P12ItemListFn)          \
  X(18, SummaryItemPair2, P12SummaryItemPair2, ::p12::P12ItemListFn)        \
  X(19, GetKeys, P12GetKeys, ::p12::P12GetKeysFn)                           \
  X(20, GetUnpairedCerts, P12GetUnpairedCerts, ::p12::P12ListFn)

KRO_P12_SLOTS(KRO_SLOT_DECLARATION)

namespace p12 {

enum P12Slot : size_t {
  kSlotInit = Krnl::kSlotInit,
  kSlotGetProvider = Krnl::kSlotGetProvider,
  kSlotGetFormat = Krnl::kSlotGetFormat,
  KRO_P12_SLOTS(KRO_SLOT_ENUMERATOR)
};

struct P12Slots {
  KRO_SLOT_DESCRIPTION(KRO_P12_SLOTS, Krnl::kPkcs12Contract)
};

// The type of slot S, for the host and the tests.
template <size_t S>
using P12SlotFn = Krnl::SlotFn<P12Slots, S>;

}  // namespace p12
