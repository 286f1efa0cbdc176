// Kinds 1, 2, 3 and 8: the PDF families over the vendor's libraries.
#include "services/api/family.h"
#include "services/api/zarn_api.h"

using namespace kroServices;
using Krnl::CkroDocValidatorModule;
using Krnl::CkroPdfExpaModule;
using Krnl::CkroSigEmbedderModule;
using Krnl::CkroSigExtractorModule;
using App::CkroAbstFacet_DocReport;
using App::CkroAbstFacet_SigEmbedder;
using App::CkroAbstFacet_SigExtractor;

namespace {

// sourceKind 1 opens a file by its UTF-8 path, anything else opens memory.
// A failed opening step issues no handle.
template <typename Module>
kroStatus OpenReport(const char* provider, const void* source, uint32_t length,
                     uint8_t sourceKind, ZarnHandle* out) {
  // Checked before a clone is made.
  if (provider == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  auto clone = NewClone<Module>(provider);
  // No clone for the provider, a clone of another module class, or one without a facet all give
  // KRO_E_INVALID_ARG.
  if (!clone || !clone->facet) return KRO_E_INVALID_ARG;
  CkroAbstFacet_DocReport& facet = *clone->facet;
  // For a path, length is not passed on; the path reaches OpenFile as a plain char pointer.
  const kroStatus opened = sourceKind == 1
                               ? facet.OpenFile(static_cast<const char*>(source))
                               : facet.OpenMemory(source, length);
  // The facet's own status is replaced by KRO_E_NOT_INITIALISED. Returning here lets the
  // unique_ptr free the clone, so no handle exists.
  if (opened != KRO_OK) return KRO_E_NOT_INITIALISED;
  return IssueHandle(std::move(clone), out);
}

// The report of whichever of the two kinds the handle is.
template <typename Op>
kroStatus OnReport(ZarnHandle h, Op op) {
  // The validator kind is tried first, so a validator handle never reaches the PdfExpa lookup. A
  // handle of neither kind ends as KRO_E_INVALID_ARG there.
  if (Live<CkroDocValidatorModule>(h) != nullptr) return OnFacet<CkroDocValidatorModule>(h, op);
  return OnFacet<CkroPdfExpaModule>(h, op);
}

// Opens that hand out a live handle whatever their opening step returned.
template <typename Module, typename Step>
kroStatus OpenAlways(const char* provider, ZarnHandle* out, Step step) {
  if (provider == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  auto clone = NewClone<Module>(provider);
  if (!clone || !clone->facet) return KRO_E_INVALID_ARG;
  // The opening step's status is held while the handle is issued regardless.
  const kroStatus opened = step(*clone->facet);
  const kroStatus issued = IssueHandle(std::move(clone), out);
  // A registration failure wins; otherwise the step's status goes back. For example, if the step
  // fails and registration succeeds, the failure is returned, yet *out holds a live handle that
  // still needs its Close.
  return issued != KRO_OK ? issued : opened;
}

}  // namespace

extern "C" {

kroStatus ZARN_SigEmbPDF_GetProviders(char*** outArray, int32_t* outCount) {
  return GetProvidersOf(Krnl::kSigEmbedder, outArray, outCount);
}
kroStatus ZARN_SigEmbPDF_GetFormats(const char* provider, char*** outArray, int32_t* outCount) {
  return GetFormatsOf(Krnl::kSigEmbedder, provider, outArray, outCount);
}
kroStatus ZARN_SigEmbPDF_Open(const char* provider, const char*, const void* pdfOrPath,
                              uint32_t length, ZarnHandle* out, App::SignCallback callback,
                              int32_t userData) {
  // callback and userData go to the embedder facet together with the document.
  return OpenAlways<CkroSigEmbedderModule>(provider, out, [&](CkroAbstFacet_SigEmbedder& f) {
    return f.Open(pdfOrPath, length, callback, userData);
  });
}
kroStatus ZARN_SigEmbPDF_PrepareDocument(ZarnHandle h, const ByteStringList* params) {
  return OnFacet<CkroSigEmbedderModule>(
      h, [&](CkroAbstFacet_SigEmbedder& f) { return f.PrepareDocument(params); });
}
kroStatus ZARN_SigEmbPDF_GetPreparedDocument(ZarnHandle h, ZarnWord a, ZarnWord b) {
  // Zero words are refused before the handle set is consulted.
  if (h == nullptr || a == 0 || b == 0) return KRO_E_INVALID_ARG;
  return OnFacet<CkroSigEmbedderModule>(
      h, [&](CkroAbstFacet_SigEmbedder& f) { return f.GetPreparedDocument(a, b); });
}
kroStatus ZARN_SigEmbPDF_EmbedSignature(ZarnHandle h, ZarnWord a, ZarnWord b) {
  if (h == nullptr || a == 0 || b == 0) return KRO_E_INVALID_ARG;
  return OnFacet<CkroSigEmbedderModule>(
      h, [&](CkroAbstFacet_SigEmbedder& f) { return f.EmbedSignature(a, b); });
}
kroStatus ZARN_SigEmbPDF_GetSignedDocument(ZarnHandle h, const void** outPdf,
                                           int32_t* outLength) {
  // NULL output pointers are refused before the lookup.
  if (h == nullptr || outPdf == nullptr || outLength == nullptr) return KRO_E_INVALID_ARG;
  return OnFacet<CkroSigEmbedderModule>(
      h, [&](CkroAbstFacet_SigEmbedder& f) { return f.GetSignedDocument(outPdf, outLength); });
}

kroStatus ZARN_SigExtrPDF_GetProviders(char*** outArray, int32_t* outCount) {
  return GetProvidersOf(Krnl::kSigExtractor, outArray, outCount);
}
kroStatus ZARN_SigExtrPDF_GetFormats(const char* provider, char*** outArray, int32_t* outCount) {
  return GetFormatsOf(Krnl::kSigExtractor, provider, outArray, outCount);
}
kroStatus ZARN_SigExtrPDF_Open(const char* provider, const char*, const void* pdfOrPath,
                               uint32_t length, ZarnHandle* out) {
  // Same rule as the embedder's Open: the handle is issued even when the extractor's Open fails.
  return OpenAlways<CkroSigExtractorModule>(
      provider, out, [&](CkroAbstFacet_SigExtractor& f) { return f.Open(pdfOrPath, length); });
}
kroStatus ZARN_SigExtrPDF_GetSignatures(ZarnHandle h, ByteStringList** outList,
                                        int32_t* outCount) {
  // outList and outCount are passed as given; only the handle is checked here.
  return OnFacet<CkroSigExtractorModule>(
      h, [&](CkroAbstFacet_SigExtractor& f) { return f.GetSignatures(outList, outCount); });
}
kroStatus ZARN_SigExtrPDF_Close(ZarnHandle h) {
  return CloseHandle<CkroSigExtractorModule>(h, [](CkroAbstFacet_SigExtractor& f) { f.Close(); });
}

kroStatus ZARN_DocValidatorPDF_GetProviders(char*** outArray, int32_t* outCount) {
  return GetProvidersOf(Krnl::kDocValidator, outArray, outCount);
}
kroStatus ZARN_DocValidatorPDF_GetFormats(const char* provider, char*** outArray,
                                          int32_t* outCount) {
  return GetFormatsOf(Krnl::kDocValidator, provider, outArray, outCount);
}
kroStatus ZARN_DocValidatorPDF_Open(const char* provider, const char*, const void* source,
                                    uint32_t length, uint8_t sourceKind, ZarnHandle* out) {
  // Validator clone; sourceKind and failure follow OpenReport.
  return OpenReport<CkroDocValidatorModule>(provider, source, length, sourceKind, out);
}
kroStatus ZARN_PdfExpa_GetProviders(char*** outArray, int32_t* outCount) {
  return GetProvidersOf(Krnl::kPdfExpa, outArray, outCount);
}
kroStatus ZARN_PdfExpa_GetFormats(const char* provider, char*** outArray, int32_t* outCount) {
  return GetFormatsOf(Krnl::kPdfExpa, provider, outArray, outCount);
}
kroStatus ZARN_PdfExpa_Open(const char* provider, const char*, const void* source,
                            uint32_t length, uint8_t sourceKind, ZarnHandle* out) {
  // PdfExpa clone, under the same OpenReport rules.
  return OpenReport<CkroPdfExpaModule>(provider, source, length, sourceKind, out);
}

// One function for both kinds: each handle gives its own facet's report.
kroStatus ZARN_DocValidatorPDF_GetReportXML(ZarnHandle h, void** outXml, int32_t* outLength) {
  // The outputs are checked once here, for both report kinds.
  if (h == nullptr || outXml == nullptr || outLength == nullptr) return KRO_E_INVALID_ARG;
  return OnReport(h, [&](CkroAbstFacet_DocReport& f) { return f.GetReportXml(outXml, outLength); });
}
kroStatus ZARN_PdfExpa_GetReportXML(ZarnHandle h, void** outXml, int32_t* outLength) {
  return ZARN_DocValidatorPDF_GetReportXML(h, outXml, outLength);
}
kroStatus ZARN_DocValidatorPDF_Close(ZarnHandle h) {
  // The validator is checked first. A PdfExpa handle, or any other, falls through to the PdfExpa
  // close, which gives KRO_E_INVALID_ARG for a handle of neither kind.
  if (Live<CkroDocValidatorModule>(h) != nullptr) {
    return CloseHandle<CkroDocValidatorModule>(h, [](CkroAbstFacet_DocReport& f) { f.Close(); });
  }
  return CloseHandle<CkroPdfExpaModule>(h, [](CkroAbstFacet_DocReport& f) { f.Close(); });
}
kroStatus ZARN_PdfExpa_Close(ZarnHandle h) { return ZARN_DocValidatorPDF_Close(h); }

}  // extern "C"
