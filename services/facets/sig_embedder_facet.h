// Kind 1: a signature added to a PDF document through the vendor's signing
// library. Init registers the signature handler once; the signature value
// itself comes from the host's SignCallback.
#pragma once

#include <memory>
#include <string>

#include "kernel/core/ref_ptr.h"
#include "services/facets/pdf_facets.h"
#include "services/facets/pdf_vendor_types.h"
#include "services/facets/vendor_binding.h"

namespace App {

// The items of PrepareDocument's list that set the signature's appearance.
inline constexpr int32_t kAppearanceItems = 48;

class CkroAppFacet_SigEmbrPDFTools final : public CkroAbstFacet_SigEmbedder {
 public:
  explicit CkroAppFacet_SigEmbrPDFTools(void* library);
  ~CkroAppFacet_SigEmbrPDFTools() override;

  kroStatus Init(const kroServices::HostServiceTable* host) override;
  kroStatus GetProvider(char** text, int32_t* length) override;
  kroStatus GetFormat(char** text, int32_t* length) override;
  kroStatus Open(const void* pdfOrPath, uint32_t length, SignCallback callback,
                 int32_t userData) override;
  kroStatus PrepareDocument(const ByteStringList* params) override;
  kroStatus GetSignedDocument(const void** outPdf, int32_t* outLength) override;
  kroStatus Close() override;
  kroStatus ValidateSignatures() override;
  bool IsAvailable() const override { return available_; }

 private:
  void ReleaseObjects();

  Krnl::RefPtr<VendorBinding> binding_;
  PdfObject document_ = nullptr;
  PdfObject signature_ = nullptr;
  std::string path_;
  bool available_ = false;
  bool initialised_ = false;  // this facet initialised the vendor library
  std::unique_ptr<SignatureHandlerTable> handlerTable_;
};

}  // namespace App
