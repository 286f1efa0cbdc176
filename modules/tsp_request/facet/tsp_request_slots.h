// The time-stamp request builder's FacetTable: six words at FacetBlock word
// 486 (byte 1944 of the 32-bit layout), written by DecTSPRequest_Init, and the
// input record the host hands to TspReqCreate. The module writes the table
// and the reference host calls through it; both use these indexes and types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/slot_table.h"
#include "kernel/runtime/kro_status.h"

extern "C" {

// One input field: `length` bytes at `data`. Present when both are non-zero.
struct TspInputPair {
  int32_t length;
  const void* data;
};

// The caller's record; its second word points to the five pairs.
struct TimeStampReqInput {
  intptr_t reserved;
  const TspInputPair* pairs;
};

}  // extern "C"

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(TspInputPair) == 8 && offsetof(TspInputPair, data) == 4);
static_assert(offsetof(TimeStampReqInput, pairs) == 4);
#endif

namespace tsp {

// The pairs, in order.
enum TspInputField : size_t {
  kFieldHashAlgorithm = 0,  // dotted OID text, required
  kFieldHashedMessage = 1,  // the hash value, required
  kFieldPolicy = 2,         // dotted OID text
  kFieldNonce = 3,          // INTEGER content octets as they are to be written
  kFieldCertReq = 4,        // "TRUE" asks for the TSA's certificate
  kInputFields = 5,
};

extern "C" {
// Registers a new request built from the input; *handle := its handle.
typedef kroStatus (*TspReqCreateFn)(const TimeStampReqInput* input, int32_t* handle);
// The request's DER in a malloc'd buffer.
typedef kroStatus (*TspReqGetDerFn)(int32_t handle, char** der, int32_t* derLength);
// Releases the handle; KRO_OK also for a handle not in use.
typedef kroStatus (*TspReqReleaseFn)(int32_t handle);
}

}  // namespace tsp

// The description of the table: every slot from 3 on, once, in slot order.
#define KRO_TSP_REQUEST_SLOTS(X)                             \
  X(3, Create, TspReqCreate, ::tsp::TspReqCreateFn)          \
  X(4, GetDer, TspReqGetDer, ::tsp::TspReqGetDerFn)          \
  X(5, Release, TspReqRelease, ::tsp::TspReqReleaseFn)

KRO_TSP_REQUEST_SLOTS(KRO_SLOT_DECLARATION)

namespace tsp {

enum TspRequestSlot : size_t {
  kSlotInit = Krnl::kSlotInit,
  kSlotGetProvider = Krnl::kSlotGetProvider,
  kSlotGetFormat = Krnl::kSlotGetFormat,
  KRO_TSP_REQUEST_SLOTS(KRO_SLOT_ENUMERATOR)
};

struct TspRequestSlots {
  KRO_SLOT_DESCRIPTION(KRO_TSP_REQUEST_SLOTS, Krnl::kTspRequestContract)
};

}  // namespace tsp
