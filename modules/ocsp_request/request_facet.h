// The slot functions of the OCSP request module (slots 4 to 9; slots 0 to 2
// are the module's exports, slot 3 is the host's), declared by the slot
// description in request_slots.h.
//
//   4 OcspReqCreate: a new request under a new handle. A requestor
//     certificate that does not parse or has no subject is KRO_E_DECODE with
//     *handle -1 and nothing registered; a negative length, or NULL with a
//     length, is KRO_E_INVALID_ARG.
//   5 OcspReqAddCertRequest, 7 OcspReqAddSignature: an unknown handle or a
//     null input is KRO_E_INVALID_ARG; otherwise the builder's status.
//   6 OcspReqGetTbsDer, 8 OcspReqGetDer: nothing written (an unknown handle
//     included) is KRO_E_DECODE.
//   9 OcspReqRelease: always KRO_OK.
//
// Every slot holds the OcspRequestLock for its whole run; the builder
// operations take the OcspBuilderLock inside it. No exception crosses a slot.
#pragma once

#include "modules/ocsp_request/request_slots.h"

// Every slot function has the type of its slot.
KRO_OCSP_REQUEST_SLOTS(KRO_SLOT_TYPE_CHECK)
