// Kind 3: a PDF document checked by the vendor's validator, reported as the
// DocValidationResult XML document.
#pragma once

#include "kernel/core/ref_ptr.h"
#include "services/facets/pdf_facets.h"
#include "services/facets/pdf_vendor_types.h"
#include "services/facets/vendor_binding.h"

namespace App {

class CkroAppFacet_DocValPDFTools final : public CkroAbstFacet_DocReport {
 public:
  explicit CkroAppFacet_DocValPDFTools(void* library);
  ~CkroAppFacet_DocValPDFTools() override;

  kroStatus GetProvider(char** text, int32_t* length) override;
  kroStatus GetFormat(char** text, int32_t* length) override;
  kroStatus OpenFile(const char* path) override;
  kroStatus OpenMemory(const void* bytes, uint32_t length) override;
  // Validates the open document and closes it in the vendor library: a
  // second report needs a new Open.
  kroStatus GetReportXml(void** outXml, int32_t* outLength) override;
  kroStatus Close() override;
  bool IsAvailable() const override { return binding_->Complete(); }

 private:
  kroStatus NewValidator();
  void DestroyValidator();

  Krnl::RefPtr<VendorBinding> binding_;
  PdfObject validator_ = nullptr;
  bool documentOpen_ = false;
  bool initialised_ = false;
};

}  // namespace App
