// The slot functions of the certificate module's FacetTable (slots 3 to 56;
// slots 0 to 2 are the module's exports). Each has the C calling convention
// and the type its row of the table's description gives (cert_facet_slots.h).
//
// Common frame of every slot that takes a handle:
//   1. reset the C outputs (NULL and 0) and refuse null outputs with
//      KRO_E_INVALID_ARG;
//   2. take the FacetLock;
//   3. look the handle's schema up: unknown, or opened but never decoded,
//      gives KRO_E_INVALID_ARG;
//   4. compute the value (partly decoded models answer from what they hold)
//      and hand it over;
//   5. release the FacetLock on every path. No exception crosses a slot.
// C buffers: an empty or absent value is KRO_E_INVALID_ARG. std::string
// twins: the output is cleared first, an empty or absent value is
// KRO_E_NO_VALUE.
#pragma once

#include "kernel/export/byte_string.h"
#include "modules/x509/module/cert_facet_slots.h"

// The declarations of the slot functions come from the table's description
// (KRO_CERT_SLOTS in cert_facet_slots.h), so a definition of another type
// does not compile.
KRO_CERT_SLOTS(KRO_SLOT_TYPE_CHECK)

namespace x509 {

// Largest input CertOpen takes (1 MiB; real certificates are under 64 KiB).
// Anything larger is KRO_E_INVALID_ARG before it is loaded, so one call
// cannot hold the FacetLock for the parse of an arbitrarily large input.
inline constexpr int32_t kMaxCertificateInput = 1 << 20;

}  // namespace x509
