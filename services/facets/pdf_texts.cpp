/*
 * Copies a fixed text out through the kernel's export routine and reports its length.
 */
#include "services/facets/pdf_texts.h"

#include <cstring>
#include <string>

#include "kernel/export/export_buffers.h"

namespace App {

kroStatus ExportFixedText(const char* text, char** out, int32_t* length) {
  if (out == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  const kroStatus status = Krnl::ExportCString(text, out);
  // The length is written only on success.
  if (status == KRO_OK) *length = static_cast<int32_t>(std::strlen(text));
  return status;
}

}  // namespace App
