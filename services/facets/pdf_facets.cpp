/*
 * Builds each PDF facet from a loaded vendor library handle by pairing an abstract facet interface
 * with the concrete class that implements it. A null handle gives an empty reference instead of a
 * facet, so callers must check the result before they use it.
 */
#include "services/facets/pdf_facets.h"

#include "services/facets/doc_validator_facet.h"
#include "services/facets/pdf_expa_facet.h"
#include "services/facets/sig_embedder_facet.h"
#include "services/facets/sig_extractor_facet.h"

namespace App {
namespace {
// All four factories share this: Abstract is the interface returned, and Facet is the class
// constructed with the library handle.
template <typename Abstract, typename Facet>
Krnl::RefPtr<Abstract> Make(void* library) {
  if (library == nullptr) return {};
  return Krnl::RefPtr<Abstract>::Adopt(new Facet(library));
}
}  // namespace

Krnl::RefPtr<CkroAbstFacet_SigEmbedder> CreateSigEmbedderFacet(void* library) {
  return Make<CkroAbstFacet_SigEmbedder, CkroAppFacet_SigEmbrPDFTools>(library);
}
Krnl::RefPtr<CkroAbstFacet_SigExtractor> CreateSigExtractorFacet(void* library) {
  return Make<CkroAbstFacet_SigExtractor, CkroAppFacet_SigExtrPDFTools>(library);
}
Krnl::RefPtr<CkroAbstFacet_DocReport> CreateDocValidatorFacet(void* library) {
  return Make<CkroAbstFacet_DocReport, CkroAppFacet_DocValPDFTools>(library);
}
Krnl::RefPtr<CkroAbstFacet_DocReport> CreatePdfExpaFacet(void* library) {
  return Make<CkroAbstFacet_DocReport, CkroAppFacet_PdfExpaPDFTools>(library);
}

}  // namespace App
