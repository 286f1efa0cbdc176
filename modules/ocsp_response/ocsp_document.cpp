// CkroDecRespOCSP::WriteXml: the <OCSPResponse> frame around the
// BasicOCSPResponse.
#include <string>

#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "modules/ocsp_response/ckro_dec_resp_ocsp.h"
#include "modules/ocsp_response/ocsp_xml.h"
#include "modules/pkix/xml/xml_writer.h"

namespace Krnl {

void CkroDecRespOCSP::WriteXml(std::ostream& out, void* context) {
  const auto* facetBlock = static_cast<const FacetBlock*>(context);
  // A response that carries only its status, or a BasicOCSPResponse that
  // could not be read, has no text.
  if (!view_.responseData.IsSet()) return;
  const asn1::AObjRef status = asn1::NodeChild(Root(), 0);
  x509::XmlWriter w(out);
  if (asn1::NodeTag(status) != asn1::kTagEnumerated) {
    w.Open("OCSPResponse");
    out << '\n';
    ocspresp::OcspXmlBasicResponse(view_, out, facetBlock);
    w.Close("OCSPResponse");
    out << '\n';
    return;
  }
  std::string statusText;
  HexEncode(asn1::NodeContent(status, EntryInput()), statusText);
  if (statusText.empty()) {
    // An ENUMERATED without content: the BasicOCSPResponse alone.
    ocspresp::OcspXmlBasicResponse(view_, out, facetBlock);
    return;
  }
  w.Open("OCSPResponse");
  out << '\n';
  w.Empty("RespStatus", "val", statusText);
  w.Empty("AttrOID", "val", asn1::OidText(ResponseTypeNode(), EntryInput()));
  out << '\n';
  ocspresp::OcspXmlBasicResponse(view_, out, facetBlock);
  w.Close("OCSPResponse");
  out << '\n';
}

}  // namespace Krnl
