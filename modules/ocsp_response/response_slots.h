// The OCSP response module's FacetTable: 26 words at FacetBlock word 450
// (byte 1800 of the 32-bit layout), one function per slot with the C calling
// convention and a kroStatus result. The module writes the table and the
// reference host calls through it; both use these indexes and types.
//
// Handles are 32-bit signed integers. Bytes and text outputs are malloc'd
// copies without terminator (slot 6: NUL-terminated) that the caller
// releases with free. `index` selects one SingleResponse, counted from 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/slot_table.h"
#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

namespace ocspresp {

// Largest input slot 4 (OcspRespCreate) takes (4 MiB; real responses are a
// few kilobytes). Anything larger is KRO_E_INVALID_ARG with the handle -1
// before it is loaded, so one call cannot parse and hold an arbitrarily large
// tree (every embedded certificate, every empty element) under
// OcspCreateLock.
inline constexpr int32_t kMaxResponseInput = 4 << 20;

extern "C" {
typedef kroStatus (*OcspRespNoopFn)();
// Slot 4: open and decode in one call; the first word is not read.
typedef kroStatus (*OcspRespCreateFn)(void* unused, int32_t* handle, const void* data,
                                      int32_t length);
// Slots 5 and 19 (with index) write the status, 23 the reason index.
typedef kroStatus (*OcspRespStatusFn)(int32_t handle, int32_t* status);
typedef kroStatus (*OcspRespIndexedStatusFn)(int32_t handle, int32_t* status, int32_t index);
typedef kroStatus (*OcspRespTextFn)(int32_t handle, char** text, int32_t* length);
typedef kroStatus (*OcspRespListFn)(int32_t handle, ByteString** list, int32_t* count);
// Slots 8, 9, 11, 12, 14, 15, 16.
typedef kroStatus (*OcspRespBytesFn)(int32_t handle, void** bytes, int32_t* length);
typedef kroStatus (*OcspRespSignatureFn)(int32_t handle, void** algOid, int32_t* algOidLength,
                                         void** signature, int32_t* signatureLength,
                                         void** third, int32_t* thirdLength);
typedef kroStatus (*OcspRespResponderIdFn)(int32_t handle, int32_t* kind, void** bytes,
                                           int32_t* length);
typedef kroStatus (*OcspRespCountFn)(int32_t handle, int32_t* count);
typedef kroStatus (*OcspRespCertIdFn)(int32_t handle, ByteStringList* out, int32_t index);
// Slots 20, 21, 22, 24.
typedef kroStatus (*OcspRespIndexedBytesFn)(int32_t handle, void** bytes, int32_t* length,
                                            int32_t index);
typedef kroStatus (*OcspRespReleaseFn)(int32_t handle);
}

}  // namespace ocspresp

// The description of the table: every slot from 3 on, once, in slot order.
#define KRO_OCSP_RESPONSE_SLOTS(X)                                                     \
  X(3, Noop, OcspRespNoop, ::ocspresp::OcspRespNoopFn)                                 \
  X(4, Create, OcspRespCreate, ::ocspresp::OcspRespCreateFn)                           \
  X(5, GetStatus, OcspRespGetStatus, ::ocspresp::OcspRespStatusFn)                     \
  X(6, GetXml, OcspRespGetXml, ::ocspresp::OcspRespTextFn)                             \
  X(7, GetCertificates, OcspRespGetCertificates, ::ocspresp::OcspRespListFn)           \
  X(8, GetBasicBytes, OcspRespGetBasicBytes, ::ocspresp::OcspRespBytesFn)              \
  X(9, GetTbsDer, OcspRespGetTbsDer, ::ocspresp::OcspRespBytesFn)                      \
  X(10, GetSignature, OcspRespGetSignature, ::ocspresp::OcspRespSignatureFn)           \
  X(11, GetEncoded, OcspRespGetEncoded, ::ocspresp::OcspRespBytesFn)                   \
  X(12, GetVersion, OcspRespGetVersion, ::ocspresp::OcspRespBytesFn)                   \
  X(13, GetResponderId, OcspRespGetResponderId, ::ocspresp::OcspRespResponderIdFn)     \
  X(14, GetResponderIdDer, OcspRespGetResponderIdDer, ::ocspresp::OcspRespBytesFn)     \
  X(15, GetProducedAt, OcspRespGetProducedAt, ::ocspresp::OcspRespBytesFn)             \
  X(16, GetProducedAtDer, OcspRespGetProducedAtDer, ::ocspresp::OcspRespBytesFn)       \
  X(17, GetCount, OcspRespGetCount, ::ocspresp::OcspRespCountFn)                       \
  X(18, GetCertId, OcspRespGetCertId, ::ocspresp::OcspRespCertIdFn)                    \
  X(19, GetCertStatus, OcspRespGetCertStatus, ::ocspresp::OcspRespIndexedStatusFn)     \
  X(20, GetThisUpdate, OcspRespGetThisUpdate, ::ocspresp::OcspRespIndexedBytesFn)      \
  X(21, GetNextUpdate, OcspRespGetNextUpdate, ::ocspresp::OcspRespIndexedBytesFn)      \
  X(22, GetRevocationTime, OcspRespGetRevocationTime,                                  \
    ::ocspresp::OcspRespIndexedBytesFn)                                                \
  X(23, GetReasonIndex, OcspRespGetReasonIndex, ::ocspresp::OcspRespIndexedStatusFn)   \
  X(24, GetReasonName, OcspRespGetReasonName, ::ocspresp::OcspRespIndexedBytesFn)      \
  X(25, Release, OcspRespRelease, ::ocspresp::OcspRespReleaseFn)

KRO_OCSP_RESPONSE_SLOTS(KRO_SLOT_DECLARATION)

namespace ocspresp {

enum ResponseSlot : size_t {
  kSlotInit = Krnl::kSlotInit,
  kSlotGetProvider = Krnl::kSlotGetProvider,
  kSlotGetFormat = Krnl::kSlotGetFormat,
  KRO_OCSP_RESPONSE_SLOTS(KRO_SLOT_ENUMERATOR)
};

struct ResponseSlots {
  KRO_SLOT_DESCRIPTION(KRO_OCSP_RESPONSE_SLOTS, Krnl::kOcspResponseContract)
};

template <size_t S>
using ResponseSlotFn = Krnl::SlotFn<ResponseSlots, S>;

}  // namespace ocspresp
