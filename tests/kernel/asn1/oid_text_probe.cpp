// Compiled by the layers.oid_registry_* tests with the include views of the
// OID registry's library (kro_oid) only, never linked: the OID text header
// is found, the ASN.1 parser beside it is not (the registry links the OID
// text code alone, not the rest of the ASN.1 kernel).
#include "kernel/asn1/oid_text.h"
#include "kernel/contract/host_words.h"
#if defined(KRO_PROBE_ACROSS_LIBRARY)
#include "kernel/asn1/parse_der.h"
#endif
