// The slot functions of the certificate module's FacetTable (slots 3 to 56;
// slots 0 to 2 are the module's exports). Each has the C calling convention
// and the type its row of the table's description gives (cert_facet_slots.h).
//
// Every slot that takes a handle runs in the decoders' slot frame
// (kernel/contract/slot_frame.h); partly decoded models answer from what they
// hold.
#pragma once

#include "kernel/export/byte_string.h"
#include "modules/x509/module/cert_facet_slots.h"

// The declarations of the slot functions come from the table's description
// (KRO_CERT_SLOTS in cert_facet_slots.h), so a definition of another type
// does not compile.
KRO_CERT_SLOTS(KRO_SLOT_TYPE_CHECK)
