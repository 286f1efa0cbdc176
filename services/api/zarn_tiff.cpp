// Kind 7: the TIFF text family over the function table that
// "kroTiffTxtParser.ols" filled.
#include "services/api/family.h"
#include "services/api/zarn_api.h"

using namespace kroServices;
using Krnl::CkroTiffTxtParserModule;
using App::CkroAbstFacet_TiffTxtParser;
using App::CkroAppFacet_TiffTxtParser;

namespace {

// The table's functions live on the concrete facet.
template <typename Op>
kroStatus OnTable(ZarnHandle h, Op op) {
  // OnFacet hands over the abstract facet, but the table's functions need the concrete one, so any
  // other facet type returns KRO_E_UNAVAILABLE without calling op.
  return OnFacet<CkroTiffTxtParserModule>(h, [&](CkroAbstFacet_TiffTxtParser& f) {
    auto* facet = dynamic_cast<CkroAppFacet_TiffTxtParser*>(&f);
    return facet != nullptr ? op(*facet) : KRO_E_UNAVAILABLE;
  });
}

}  // namespace

extern "C" {

// Both lookups go to the shared helpers with this family's kind, and neither opens a handle.
kroStatus ZARN_TiffTxtParser_GetProviders(char*** outArray, int32_t* outCount) {
  return GetProvidersOf(Krnl::kTiffTxtParser, outArray, outCount);
}
kroStatus ZARN_TiffTxtParser_GetFormats(const char* provider, char*** outArray,
                                        int32_t* outCount) {
  return GetFormatsOf(Krnl::kTiffTxtParser, provider, outArray, outCount);
}

// No opening step: the module is not called.
kroStatus ZARN_TiffTxtParser_Open(const char* provider, const char*, ZarnHandle* out) {
  // The second argument is accepted and ignored. A null provider or out pointer, or a clone that
  // comes back empty, gives KRO_E_INVALID_ARG, and no handle is issued here.
  if (provider == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  auto clone = NewClone<CkroTiffTxtParserModule>(provider);
  if (!clone) return KRO_E_INVALID_ARG;
  // The clone is moved into the new handle, which owns it from here on.
  return IssueHandle(std::move(clone), out);
}

kroStatus ZARN_TiffTxtParser_Initialize(ZarnHandle h, ZarnWord a, ZarnWord b) {
  return OnTable(h, [&](CkroAppFacet_TiffTxtParser& f) { return f.Initialize(a, b); });
}
kroStatus ZARN_TiffTxtParser_Uninitalize(ZarnHandle h, ZarnWord a) {
  return OnTable(h, [&](CkroAppFacet_TiffTxtParser& f) { return f.Uninitialize(a); });
}
kroStatus ZARN_TiffTxtParser_File(ZarnHandle h, ZarnWord w0, ZarnWord w1, ZarnWord w2,
                                  ZarnWord w3, ZarnWord w4) {
  // The five words are packed in call order, so w[0] is w0, and the facet receives them as one
  // array.
  const ZarnWord w[5] = {w0, w1, w2, w3, w4};
  return OnTable(h, [&](CkroAppFacet_TiffTxtParser& f) { return f.File(w); });
}
kroStatus ZARN_TiffTxtParser_Buffer(ZarnHandle h, ZarnWord w0, ZarnWord w1, ZarnWord w2,
                                    ZarnWord w3, ZarnWord w4, ZarnWord w5) {
  const ZarnWord w[6] = {w0, w1, w2, w3, w4, w5};
  return OnTable(h, [&](CkroAppFacet_TiffTxtParser& f) { return f.Buffer(w); });
}
kroStatus ZARN_TiffTxtParser_Close(ZarnHandle h) {
  // The close callback does nothing, so no facet method runs as the handle is closed.
  return CloseHandle<CkroTiffTxtParserModule>(h, [](CkroAbstFacet_TiffTxtParser&) {});
}

}  // extern "C"
