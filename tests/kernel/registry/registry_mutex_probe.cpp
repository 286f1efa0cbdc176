// Compiled by the layers.cardinfo_* tests with the include views of the
// CardInfo repository's library (kro_cardinfo) only, never linked: the
// registry lock is found, the handle registry beside it is not (the
// repository links the lock alone, not the registry and its parser).
#include "kernel/registry/registry_mutex.h"
#if defined(KRO_PROBE_ACROSS_LIBRARY)
#include "kernel/registry/handle_registry.h"
#endif
