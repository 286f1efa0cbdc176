// Locks of the certificate decoder's model and schema.
//
// Both are module-global mode-1 (re-entrant) EventMutex records, constant-
// initialised and never torn down. Every module that links the certificate
// library has its own pair. Within one call the locks nest as FacetLock,
// then KernelLock or SchemaLock, then ModelLock, then HandleRegistry::Mutex,
// then ExportLock; HandleRegistry::Build alone takes the ModelLock while it
// holds the registry mutex, and the outer FacetLock keeps the two orders
// from meeting.
#pragma once

#include "kernel/runtime/event_mutex.h"

namespace x509 {

// Held by BuildCertificateModel, WriteCertificateXml and the model's text
// operations.
extern EventMutex ModelLock;
// Held by every accessor of CkroDecRespCert.
extern EventMutex SchemaLock;

}  // namespace x509
