#include "services/facets/pdf_facets.h"

// No binding to the PDF vendor's libraries is built yet: these kinds have no
// facet, so the registry makes no module for them and their Opens fail.
namespace App {

Krnl::RefPtr<CkroAbstFacet_SigEmbedder> CreateSigEmbedderFacet(void*) { return {}; }
Krnl::RefPtr<CkroAbstFacet_SigExtractor> CreateSigExtractorFacet(void*) { return {}; }
Krnl::RefPtr<CkroAbstFacet_DocReport> CreateDocValidatorFacet(void*) { return {}; }
Krnl::RefPtr<CkroAbstFacet_DocReport> CreatePdfExpaFacet(void*) { return {}; }

}  // namespace App
