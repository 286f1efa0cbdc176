// The provider and format texts of the PDF vendor's facets.
#pragma once

#include <cstdint>

#include "kernel/runtime/kro_status.h"

namespace App {

inline constexpr const char* kPdfToolsProvider = "PDF Tools AG";
inline constexpr const char* kPdfFormat = "PDF";

// A malloc'd NUL-terminated copy and its length.
kroStatus ExportFixedText(const char* text, char** out, int32_t* length);

}  // namespace App
