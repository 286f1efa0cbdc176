/*
 * Opens vendor documents for the signing facets. IsPdfInMemory decides whether the caller's buffer
 * holds PDF bytes or a path, OpenDocument then calls the matching vendor entry point, and
 * ReleaseDocument closes and destroys the object that OpenDocument filled.
 */
#include "services/facets/pdf_secure_calls.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text/utf16.h"

namespace App::secure {

bool IsPdfInMemory(const void* source, uint32_t length) {
  if (source == nullptr) return false;
  // Only the first 15 bytes are searched, or fewer when length is smaller: with length 10 the
  // marker must lie within bytes 0 to 9.
  const std::string_view head(static_cast<const char*>(source), length < 15 ? length : 15);
  return head.find("%PDF") != std::string_view::npos;
}

kroStatus OpenDocument(const VendorBinding& binding, PdfObject doc, const void* source,
                       uint32_t length, std::string* path) {
  if (IsPdfInMemory(source, length)) {
    // The vendor takes an int32_t length, so larger buffers are refused before the cast.
    if (length > static_cast<uint32_t>(INT32_MAX)) return KRO_E_FAILED;
    const auto open = binding.Get<OpenMemFn>("PdfSecureOpenMemA");
    return open(doc, source, static_cast<int32_t>(length), "") < 1 ? KRO_E_FAILED : KRO_OK;
  }
  if (length > kMaxPathBytes) return KRO_E_FAILED;
  // The length only tells memory from path; the path runs to its NUL.
  const char* text = static_cast<const char*>(source);
  // Scanning 1025 bytes tells a path of exactly 1024 bytes apart from one with no NUL in range.
  const size_t used = strnlen(text, kMaxPathBytes + 1);
  if (used > kMaxPathBytes) return KRO_E_FAILED;
  const std::string utf8(text, used);
  if (path != nullptr) *path = utf8;
  std::vector<char16_t> wide;
  if (!Utf8ToWide(utf8.c_str(), &wide) || wide.empty() || wide[0] == 0) {
    return KRO_E_NOT_INITIALISED;
  }
  const auto open = binding.Get<OpenWFn>("PdfSecureOpenW");
  return open(doc, wide.data(), nullptr) < 1 ? KRO_E_FAILED : KRO_OK;
}

void ReleaseDocument(const VendorBinding& binding, PdfObject doc) {
  if (doc == nullptr) return;
  binding.Get<ObjectStatusFn>("PdfSecureClose")(doc);
  binding.Get<ObjectFn>("PdfSecureDestroyObject")(doc);
}

}  // namespace App::secure
