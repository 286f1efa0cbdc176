// The OCSP request module's FacetTable: 10 words in a table of the host's
// choosing, filled by DecOCSPRequest_InitFacet (slot 3 stays the host's).
// Every slot has the C calling convention and a kroStatus result; the module
// writes the table and the reference host calls through it with these
// indexes and types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/slot_table.h"
#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

extern "C" {

// The caller's record for slots 5 and 7: a first word the module does not
// read, then an array of byte items ({length, bytes}, the ByteString layout).
// Items read: 2 hash algorithm OID (dotted text), 3 issuerNameHash,
// 4 issuerKeyHash, 5 serialNumber as a whole DER INTEGER (slot 5);
// 6 signature algorithm OID (dotted text), 7 signature value, 8 signer
// certificate DER or length 0 (slot 7). The array must reach the item read.
struct OcspRequestInput {
  int32_t unused;
  ByteString* items;
};

}  // extern "C"

// The 32-bit layout the host shares: the unread word, then the array.
#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(OcspRequestInput, unused) == 0 && offsetof(OcspRequestInput, items) == 4);
static_assert(sizeof(OcspRequestInput) == 8);
#endif

namespace ocspreq {

// Item indexes of OcspRequestInput.
enum RequestItem : size_t {
  kItemHashAlgorithm = 2,
  kItemIssuerNameHash = 3,
  kItemIssuerKeyHash = 4,
  kItemSerialNumber = 5,
  kItemSignatureAlgorithm = 6,
  kItemSignatureValue = 7,
  kItemSignerCertificate = 8,
  kItemCount = 9,
};

extern "C" {
// 4: a new request; `requestorCert` DER (NULL with length 0 for none).
typedef kroStatus (*OcspReqCreateFn)(const void* requestorCert, int32_t length, int32_t* handle);
// 5, 7
typedef kroStatus (*OcspReqAddFn)(int32_t handle, OcspRequestInput* input);
// 6, 8: a malloc'd copy of the DER (no terminator) and its length.
typedef kroStatus (*OcspReqGetDerFn)(int32_t handle, void** bytes, int32_t* length);
// 9
typedef kroStatus (*OcspReqReleaseFn)(int32_t handle);
}

}  // namespace ocspreq

// The description of the table: slots 4 to 9 (slot 3 is the host's).
#define KRO_OCSP_REQUEST_SLOTS(X)                                          \
  X(4, Create, OcspReqCreate, ::ocspreq::OcspReqCreateFn)                  \
  X(5, AddCertRequest, OcspReqAddCertRequest, ::ocspreq::OcspReqAddFn)     \
  X(6, GetTbsDer, OcspReqGetTbsDer, ::ocspreq::OcspReqGetDerFn)            \
  X(7, AddSignature, OcspReqAddSignature, ::ocspreq::OcspReqAddFn)         \
  X(8, GetDer, OcspReqGetDer, ::ocspreq::OcspReqGetDerFn)                  \
  X(9, Release, OcspReqRelease, ::ocspreq::OcspReqReleaseFn)

KRO_OCSP_REQUEST_SLOTS(KRO_SLOT_DECLARATION)

namespace ocspreq {

enum RequestSlot : size_t {
  kSlotInit = Krnl::kSlotInit,
  kSlotGetProvider = Krnl::kSlotGetProvider,
  kSlotGetFormat = Krnl::kSlotGetFormat,
  kSlotHost = 3,
  KRO_OCSP_REQUEST_SLOTS(KRO_SLOT_ENUMERATOR)
};

struct RequestSlots {
  KRO_SLOT_DESCRIPTION(KRO_OCSP_REQUEST_SLOTS, Krnl::kOcspRequestContract)
};

template <size_t S>
using RequestSlotFn = Krnl::SlotFn<RequestSlots, S>;

}  // namespace ocspreq
