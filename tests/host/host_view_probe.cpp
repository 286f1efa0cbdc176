// Compiled by the layers.host_* tests with the include directories of the
// host's library (kro_hostlib), never linked: the records the host reads from
// the modules it loads are found, one header each; the modules' other headers
// in the same folders are not (the host links none of the modules).
#include "kernel/contract/decoder_contract.h"
#include "kernel/export/byte_string.h"
#include "modules/crl/module/crl_facet_slots.h"
#include "modules/ocsp_request/request_slots.h"
#include "modules/ocsp_response/response_slots.h"
#include "modules/oid/oid_exports.h"
#include "modules/pkcs12/facet/p12_slots.h"
#include "modules/terminal/terminal_contract.h"
#include "modules/tsp_request/facet/tsp_request_slots.h"
#include "modules/type_matcher/facet/type_matcher_slots.h"
#include "modules/x509/module/cert_facet_slots.h"
#if defined(KRO_PROBE_OID_MANAGER)
#include "modules/oid/oid_manager.h"
#elif defined(KRO_PROBE_CERT_FACET)
#include "modules/x509/module/cert_facet.h"
#elif defined(KRO_PROBE_CRL_FACET)
#include "modules/crl/module/crl_facet.h"
#elif defined(KRO_PROBE_OCSP_VIEW)
#include "modules/ocsp_response/ocsp_view.h"
#elif defined(KRO_PROBE_PCSC_TERMINAL)
#include "modules/terminal/pcsc_terminal.h"
#elif defined(KRO_PROBE_EXPORT_BUFFERS)
#include "kernel/export/export_buffers.h"
#endif
