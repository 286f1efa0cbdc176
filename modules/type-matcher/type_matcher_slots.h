// The stream type matcher's FacetTable: six words at FacetBlock word 492
// (byte 1968 of the 32-bit layout), written by DecTypeMatcher_Init. The module
// writes it and the reference host calls through it; both use these indexes
// and types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/runtime/kro_status.h"

namespace typematch {

enum TypeMatcherSlot : size_t {
  kSlotInit = 0,
  kSlotGetProvider = 1,
  kSlotGetFormat = 2,
  kSlotLoad = 3,
  kSlotMatch = 4,
  kSlotRelease = 5,
};

extern "C" {
// Registers a copy of the bytes as they are; *handle := the new handle.
typedef kroStatus (*TypeMatchLoadFn)(const void* data, int32_t length, int32_t* handle);
// *type := the StreamTypeCode of the handle's bytes.
typedef kroStatus (*TypeMatchMatchFn)(int32_t handle, int32_t* type);
// Releases the handle; KRO_OK also for a handle not in use.
typedef kroStatus (*TypeMatchReleaseFn)(int32_t handle);
}

}  // namespace typematch
