// The <OCSPResponse> text of a decoded response: status, ResponseData with
// every SingleResponse and its known extensions, the outer signature, and the
// first embedded certificate as the host's certificate manager renders it.
//
// Plain text: no declaration, no indentation, each element line ended by a
// line feed. Values from the response are escaped once; the name blocks are
// escaped by their writers, and the host's rendering is inserted as it comes.
// A part the response lacks is written as an empty value or left out; no
// writer reads through a missing node.
#pragma once

#include <ostream>

#include "kernel/contract/cert_manager_table.h"
#include "kernel/runtime/kro_status.h"
#include "modules/ocsp_response/ocsp_view.h"

namespace x509 {
class CertificateModel;
}

namespace ocspresp {

void OcspXmlBasicResponse(const OcspBasicResponseView& view, std::ostream& out,
                          const Krnl::FacetBlock* facetBlock);
void OcspXmlResponseData(const OcspResponseDataRecord& record, std::ostream& out);
void OcspXmlSingleResponse(const OcspSingleResponseView& view, std::ostream& out);

// The certificate rendered by the host's CertManagerTable: Open, Render,
// Close. KRO_E_UNAVAILABLE, nothing written, without a FacetBlock, without a
// table behind word 567 or when Open fails (then no Close); otherwise the
// result of Render, whose text is written when it succeeds. The Close comes
// before the text is written.
kroStatus OcspXmlCertificates(std::ostream& out, const x509::CertificateModel& model,
                              const Krnl::FacetBlock* facetBlock);

}  // namespace ocspresp
