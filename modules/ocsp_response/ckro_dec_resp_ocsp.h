// Krnl::CkroDecRespOCSP: the schema of one opened OCSP response.
//
//   OCSPResponse ::= SEQUENCE {
//     responseStatus  OCSPResponseStatus,          -- ENUMERATED
//     responseBytes   [0] EXPLICIT ResponseBytes OPTIONAL }
//   ResponseBytes ::= SEQUENCE {
//     responseType    OBJECT IDENTIFIER,
//     response        OCTET STRING }               -- a BasicOCSPResponse
//
// A root whose first element is not an ENUMERATED is read as a bare
// BasicOCSPResponse. The responseType is shown, not compared with
// id-pkix-ocsp-basic.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "kernel/registry/abstr_schema.h"
#include "modules/ocsp_response/ocsp_view.h"

namespace Krnl {

class CkroDecRespOCSP final : public CkroAbstrSchema {
 public:
  CkroDecRespOCSP();
  ~CkroDecRespOCSP() override;

  bool Decode(RegistryEntry* entry) override;
  // The <OCSPResponse> text; `context` is the host's FacetBlock or NULL.
  void WriteXml(std::ostream& out, void* context) override;

  // OcspResponseStatus: 0, 1, 2, 3, 5, 6, or -1.
  int32_t ResponseStatus() const;

  const ocspresp::OcspBasicResponseView& View() const { return view_; }
  // The entry's input (the bytes given to open), unset before Decode.
  Krnl::RefPtr<std::string> EntryInput() const;

 private:
  // The root of the entry's tree, or unset.
  asn1::AObjRef Root() const;
  // The responseType OBJECT IDENTIFIER of an OCSPResponse, or unset.
  asn1::AObjRef ResponseTypeNode() const;

  RegistryEntry* entry_ = nullptr;  // not owned
  ocspresp::OcspBasicResponseView view_;
};

}  // namespace Krnl
