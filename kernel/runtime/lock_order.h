// The order of the locks of a decoder module, stated once.
//
// Within one call a module's locks are taken in rank order, lowest first:
//
//   10  FacetLock            the module's slot, from entry to return
//   20  KernelLock           open, decode and close of an input
//   20  SchemaLock           a query of a decoded model (never with KernelLock)
//   30  ModelLock            building the model and its text operations
//   40  HandleRegistry::Mutex  every registry operation, temporary parses too
//   50  ExportLock           the C copies handed to the host
//   60  serial decimal lock  a leaf: nothing is taken under it
//
// The OCSP response module's OcspCreateLock and the OCSP request module's
// OcspRequestLock rank as facet locks (every slot of theirs holds them); the
// request module's OcspBuilderLock ranks as the KernelLock. The CRL module's
// CrlDecodeLock, held by its two decode slots only, ranks as a facet lock.
//
// A lock already held by the thread may be taken again (the locks are
// re-entrant) whatever is held above it. That is how HandleRegistry::Build,
// which holds the registry mutex while the schema decodes, reaches the
// ModelLock: the decode slot takes the ModelLock before the registry mutex,
// so inside Build it is a re-entry, never a new acquisition out of order.
//
// Locks of rank 0 (the platform's, a module's context lock) are not ranked.
// Builds with KRO_CHECK_LOCK_ORDER (debug and sanitizer builds) check every
// acquisition of a ranked lock: taking one while the thread holds a lock of
// the same or a higher rank aborts with both ranks named.
#pragma once

#include <cstdint>

enum KroLockRank : int32_t {
  kLockUnranked = 0,
  kLockFacet = 10,
  kLockKernel = 20,
  kLockSchema = 20,
  kLockModel = 30,
  kLockRegistry = 40,
  kLockExport = 50,
  kLockSerial = 60,
};

#if !defined(NDEBUG) && !defined(KRO_CHECK_LOCK_ORDER)
#define KRO_CHECK_LOCK_ORDER 1
#endif

// True when this build checks the order (see above).
bool LockOrderChecked();
