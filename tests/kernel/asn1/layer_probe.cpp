// Compiled by the layers.* tests with the include view of kro_asn1 only,
// never linked: the kernel's own headers are found, the platform layer's are
// not (the ASN.1 kernel links nothing of it).
#include "kernel/asn1/aobj.h"
#include "kernel/runtime/kro_status.h"
#if defined(KRO_PROBE_ACROSS_LAYER)
#include "platform/threads/ckro_event.h"
#endif
