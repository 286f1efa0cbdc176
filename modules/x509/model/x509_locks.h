// Locks of the certificate decoder's model and schema.
//
// Both are module-global mode-1 (re-entrant) EventMutex records, constant-
// initialised and never torn down. Every module that links the certificate
// library has its own pair. Their place in the lock order:
// kernel/runtime/lock_order.h.
#pragma once

#include "kernel/runtime/event_mutex.h"

namespace x509 {

// Held by BuildCertificateModel, WriteCertificateXml and the model's text
// operations.
extern EventMutex ModelLock;
// Held by every accessor of CkroDecRespCert.
extern EventMutex SchemaLock;

}  // namespace x509
