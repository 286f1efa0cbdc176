// Which outside library serves which kind and provider. The PDF vendor's
// libraries carry Linux names; the product's own modules keep theirs.
#pragma once

#include <cstdint>

namespace kroServices {

inline constexpr const char* kProviderPdfTools = "PDF Tools AG";
inline constexpr const char* kProviderTessaril = "Brenhold Tessaril AG";

struct LibraryEntry {
  int32_t kind;
  const char* provider;
  const char* fileName;     // passed to the host's loadModule
  const char* windowsName;  // the file the Windows build loads
};

// In the order the registry's table is filled.
inline constexpr LibraryEntry kLibraryEntries[] = {
    {2, kProviderPdfTools, "libPdfSecureAPI.so", "PdfSecureAPI.dll"},
    {1, kProviderPdfTools, "libPdfSecureAPI.so", "PdfSecureAPI.dll"},
    {3, kProviderPdfTools, "libPdfValidatorAPI.so", "PdfValidatorAPI.dll"},
    {8, kProviderPdfTools, "libPDFParser.so", "PDFParser.dll"},
    {7, kProviderTessaril, "kroTiffTxtParser.ols", "kroTiffTxtParser.ols"},
    {5, kProviderTessaril, "kroCipher.ols", "kroCipher.ols"},
    {6, kProviderTessaril, "kroEncP7.ols", "kroEncP7.ols"},
};

inline constexpr const char* kDefaultFontFile = "kroDefaultFont.ttf";

}  // namespace kroServices
