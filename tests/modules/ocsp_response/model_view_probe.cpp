// Compiled by the layers.ocsp_*_model tests with the include directories of
// an OCSP module's library, never linked: the certificate model is found, the
// certificate module's other headers are not (the OCSP modules link the
// model alone).
#include "modules/x509/model/certificate_model.h"
#if defined(KRO_PROBE_CERT_FACET_SLOTS)
#include "modules/x509/module/cert_facet_slots.h"
#elif defined(KRO_PROBE_CERT_SCHEMA)
#include "modules/x509/query/ckro_dec_resp_cert.h"
#endif
