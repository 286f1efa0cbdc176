// Kind 2: the signatures of a PDF document, each validated by the vendor's
// signing library, which hands their data to the signature handler that
// kind 1 registered.
#pragma once

#include "kernel/core/ref_ptr.h"
#include "services/facets/pdf_facets.h"
#include "services/facets/pdf_vendor_types.h"
#include "services/facets/vendor_binding.h"

namespace App {

class CkroAppFacet_SigExtrPDFTools final : public CkroAbstFacet_SigExtractor {
 public:
  explicit CkroAppFacet_SigExtrPDFTools(void* library);
  // Closes and destroys a document still open. The vendor library itself is
  // left as it is: kind 1 initialised it and kind 1 uninitialises it.
  ~CkroAppFacet_SigExtrPDFTools() override;

  kroStatus GetProvider(char** text, int32_t* length) override;
  kroStatus GetFormat(char** text, int32_t* length) override;
  kroStatus Open(const void* pdfOrPath, uint32_t length) override;
  // The records of the latest Open; the count is written with the list.
  kroStatus GetSignatures(ByteStringList** outList, int32_t* outCount) override;
  kroStatus Close() override;
  void GiveUpDocument() override;
  bool IsAvailable() const override { return binding_->Complete(); }

 private:
  kroStatus ReadSignatures();

  Krnl::RefPtr<VendorBinding> binding_;
  PdfObject document_ = nullptr;
};

}  // namespace App
