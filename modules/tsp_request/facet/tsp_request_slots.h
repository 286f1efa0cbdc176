// The time-stamp request builder's FacetTable: six words at FacetBlock word
// 486 (byte 1944 of the 32-bit layout), written by DecTSPRequest_Init. The
// module writes the table and the reference host calls through it; both use
// these indexes and types. TspReqCreate takes the builder's input record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/slot_table.h"
#include "kernel/runtime/kro_status.h"
#include "modules/tsp_request/timestamp_req_input.h"

namespace tsp {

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
