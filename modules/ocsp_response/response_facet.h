// The slot functions of the OCSP response module's FacetTable (slots 3 to 25;
// slots 0 to 2 are the module's exports), declared by the slot description
// in response_slots.h.
//
// Statuses: an unknown handle, or one without schema, is
// KRO_E_NOT_INITIALISED in slots 5 to 24 (slot 25 always KRO_OK); slots 6, 8,
// 9 and 10 refuse the handle 0 first. Slots 12 to 24 also report
// KRO_E_NOT_INITIALISED when the response has no ResponseData (a status-only
// response). Null outputs are KRO_E_INVALID_ARG; so is an empty value, which
// leaves the outputs as they were, and an index outside the responses.
// Slots 5, 19 and 23 write -1 whenever they fail.
//
// Locks: every slot holds OcspCreateLock (rank of a facet lock) for its whole
// run, so lookups never meet an insertion of slot 4 and the shared counts of
// the parse tree are touched by one thread at a time; inside it the model
// lock (the embedded certificate), HandleRegistry::Mutex and ExportLock. No
// exception crosses a slot.
#pragma once

#include "modules/ocsp_response/response_slots.h"

// Every slot function has the type of its slot.
KRO_OCSP_RESPONSE_SLOTS(KRO_SLOT_TYPE_CHECK)
