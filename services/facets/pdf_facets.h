// Kinds 1, 2, 3 and 8: the facets over the PDF vendor's libraries, as the
// exports reach them. Each is made from the library handle that the registry
// obtained; a facet whose library lacks a bound name is not available.
#pragma once

#include <cstdint>

#include "kernel/core/ref_ptr.h"
#include "kernel/export/byte_string.h"
#include "services/facets/facet_base.h"

namespace App {

// The host's signing function, given at each Open of kind 1; it receives the
// two words of the vendor's signing request (pointer-sized: they may carry
// addresses).
using SignCallback = void (*)(intptr_t a, intptr_t b);

class CkroAbstFacet_SigEmbedder : public CkroFacetBase {
 public:
  virtual kroStatus Open(const void* pdfOrPath, uint32_t length, SignCallback callback,
                         int32_t userData) = 0;
  virtual kroStatus PrepareDocument(const ByteStringList* params) = 0;
  virtual kroStatus GetPreparedDocument(intptr_t, intptr_t) { return KRO_E_NOT_SUPPORTED; }
  virtual kroStatus EmbedSignature(intptr_t, intptr_t) { return KRO_E_NOT_SUPPORTED; }
  // The bytes stay the facet's, valid until its next Open or Close.
  virtual kroStatus GetSignedDocument(const void** outPdf, int32_t* outLength) = 0;
  virtual kroStatus Close() = 0;
  // Has the vendor validate every signature of the open document.
  virtual kroStatus ValidateSignatures() = 0;
};

class CkroAbstFacet_SigExtractor : public CkroFacetBase {
 public:
  virtual kroStatus Open(const void* pdfOrPath, uint32_t length) = 0;
  virtual kroStatus GetSignatures(ByteStringList** outList, int32_t* outCount) = 0;
  virtual kroStatus Close() = 0;
  // Closes and destroys a document the facet still holds, also one whose
  // Close the library refused. The library must still be initialised.
  virtual void GiveUpDocument() = 0;
};

// Validation (kind 3) and content extraction (kind 8): a document opened
// from a file or from memory, and an XML report of it.
class CkroAbstFacet_DocReport : public CkroFacetBase {
 public:
  virtual kroStatus OpenFile(const char* path) = 0;
  virtual kroStatus OpenMemory(const void* source, uint32_t length) = 0;
  virtual kroStatus GetReportXml(void** outXml, int32_t* outLength) = 0;
  virtual kroStatus Close() = 0;
};

// The facets over a loaded vendor library.
Krnl::RefPtr<CkroAbstFacet_SigEmbedder> CreateSigEmbedderFacet(void* library);
Krnl::RefPtr<CkroAbstFacet_SigExtractor> CreateSigExtractorFacet(void* library);
Krnl::RefPtr<CkroAbstFacet_DocReport> CreateDocValidatorFacet(void* library);
Krnl::RefPtr<CkroAbstFacet_DocReport> CreatePdfExpaFacet(void* library);

}  // namespace App
