// The stream type matcher's FacetTable: six words at FacetBlock word 492
// (byte 1968 of the 32-bit layout), written by DecTypeMatcher_Init. The module
// writes it and the reference host calls through it; both use these indexes
// and types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/slot_table.h"
#include "kernel/runtime/kro_status.h"

namespace typematch {

extern "C" {
// Registers a copy of the bytes as they are; *handle := the new handle.
typedef kroStatus (*TypeMatchLoadFn)(const void* data, int32_t length, int32_t* handle);
// *type := the StreamTypeCode of the handle's bytes.
typedef kroStatus (*TypeMatchMatchFn)(int32_t handle, int32_t* type);
// Releases the handle; KRO_OK also for a handle not in use.
typedef kroStatus (*TypeMatchReleaseFn)(int32_t handle);
}

}  // namespace typematch

// The description of the table: every slot from 3 on, once, in slot order.
#define KRO_TYPE_MATCHER_SLOTS(X)                                   \
  X(3, Load, TypeMatchLoad, ::typematch::TypeMatchLoadFn)           \
  X(4, Match, TypeMatchMatch, ::typematch::TypeMatchMatchFn)        \
  X(5, Release, TypeMatchRelease, ::typematch::TypeMatchReleaseFn)

KRO_TYPE_MATCHER_SLOTS(KRO_SLOT_DECLARATION)

namespace typematch {

enum TypeMatcherSlot : size_t {
  kSlotInit = Krnl::kSlotInit,
  kSlotGetProvider = Krnl::kSlotGetProvider,
  kSlotGetFormat = Krnl::kSlotGetFormat,
  KRO_TYPE_MATCHER_SLOTS(KRO_SLOT_ENUMERATOR)
};

struct TypeMatcherSlots {
  KRO_SLOT_DESCRIPTION(KRO_TYPE_MATCHER_SLOTS, Krnl::kTypeMatcherContract)
};

}  // namespace typematch
