// The slot functions of the CRL module's FacetTable (slots 3 to 31; slots 0
// to 2 are the module's exports). Each has the C calling convention and the
// type its row of the table's description gives (crl_facet_slots.h).
//
// The query slots run on the decoder frame (kernel/contract/slot_frame.h):
// outputs reset and null outputs refused with KRO_E_INVALID_ARG, the schema
// looked up under the registry lock (an unknown or undecoded handle is
// KRO_E_INVALID_ARG, KRO_E_NO_VALUE for slot 7), no exception crossing a
// slot. C buffers: an empty or absent value is KRO_E_INVALID_ARG; std::string
// twins: cleared first, an empty value is KRO_E_NO_VALUE (KRO_E_INVALID_ARG
// for slots 9, 19, 23 and 26).
//
// The module has no lock of its own: the frame holds the registry lock for
// the call, and the registry operations and the C copies lock themselves.
#pragma once

#include "kernel/export/byte_string.h"
#include "modules/crl/module/crl_facet_slots.h"

// The declarations of the slot functions come from the table's description
// (KRO_CRL_SLOTS), so a definition of another type does not compile.
KRO_CRL_SLOTS(KRO_SLOT_TYPE_CHECK)
