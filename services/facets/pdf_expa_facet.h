// Kind 8: the content of a PDF document (information texts, dates,
// properties, images, page texts) read through the vendor's parser and
// reported as the pdfmetadata XML document.
#pragma once

#include "kernel/core/ref_ptr.h"
#include "services/facets/pdf_facets.h"
#include "services/facets/pdf_vendor_types.h"
#include "services/facets/vendor_binding.h"
#include "services/reports/pdf_metadata_report.h"

namespace App {

class CkroAppFacet_PdfExpaPDFTools final : public CkroAbstFacet_DocReport {
 public:
  explicit CkroAppFacet_PdfExpaPDFTools(void* library);
  ~CkroAppFacet_PdfExpaPDFTools() override;

  kroStatus GetProvider(char** text, int32_t* length) override;
  kroStatus GetFormat(char** text, int32_t* length) override;
  kroStatus OpenFile(const char* path) override;
  kroStatus OpenMemory(const void* bytes, uint32_t length) override;
  // Reads the open document and closes it in the vendor library: a second
  // report needs a new Open.
  kroStatus GetReportXml(void** outXml, int32_t* outLength) override;
  kroStatus Close() override;
  bool IsAvailable() const override { return binding_->Complete(); }

 private:
  kroStatus NewDocument();
  void DestroyDocument();
  void ReadPage(int32_t page, kroServices::PdfMetadata& m);

  Krnl::RefPtr<VendorBinding> binding_;
  PdfObject document_ = nullptr;
  uint32_t documentSize_ = 0;
  bool documentOpen_ = false;
  bool initialised_ = false;
};

}  // namespace App
