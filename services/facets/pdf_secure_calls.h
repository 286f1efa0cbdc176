// The calls of the vendor's signing library that kinds 1 and 2 share: the
// entry point types and the opening of a document from memory or a path.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/runtime/kro_status.h"
#include "services/facets/pdf_vendor_types.h"
#include "services/facets/vendor_binding.h"

namespace App::secure {

using VoidFn = void (*)();
using RegisterHandlerFn = int32_t (*)(SignatureHandlerTable* table);
using CreateFn = PdfObject (*)();
using ObjectFn = void (*)(PdfObject object);
using ObjectStatusFn = int32_t (*)(PdfObject object);
using OpenMemFn = int32_t (*)(PdfObject doc, const void* bytes, int32_t length,
                              const char* password);
using OpenWFn = int32_t (*)(PdfObject doc, const char16_t* path, const char16_t* password);
using SetIntFn = void (*)(PdfObject sig, int32_t value);
using SetUserDataFn = void (*)(PdfObject sig, int32_t value);
using SetTextFn = void (*)(PdfObject sig, const char* text);
using SetFontMemFn = void (*)(PdfObject sig, const void* bytes, int32_t length);
using SetRectFn = void (*)(PdfObject sig, const float* rect);
using AddSignatureFn = int32_t (*)(PdfObject doc, PdfObject sig);
using SaveInMemoryFn = int32_t (*)(PdfObject doc, const char* a, const char* b, int32_t c,
                                   int32_t d, const char* e, const char* f);
using GetPdfFn = const PdfBytes* (*)(PdfObject doc);
using GetSignatureFn = PdfObject (*)(PdfObject doc, int32_t index);
using ValidateSignatureFn = int32_t (*)(PdfObject doc, PdfObject sig);
using GetRevisionFn = int32_t (*)(PdfObject doc, int32_t revision, unsigned char* buffer,
                                  int32_t size);

// True when "%PDF" lies wholly within the first min(length, 15) bytes.
bool IsPdfInMemory(const void* source, uint32_t length);

// The longest path text, and the largest length given with a path.
inline constexpr uint32_t kMaxPathBytes = 1024;

// Opens `doc` from a PDF in memory or from the NUL-terminated UTF-8 path
// in `source`, which is kept in `path`. `length` decides which of the two it
// is; a path is read to its NUL, whatever `length` says. KRO_E_FAILED for a
// vendor failure, a length above 1024 with a path, a path without a NUL in
// its first 1025 bytes or a buffer of 2 GiB or more; KRO_E_NOT_INITIALISED
// for a path that gives no UTF-16 text.
kroStatus OpenDocument(const VendorBinding& binding, PdfObject doc, const void* source,
                       uint32_t length, std::string* path);

// Closes the document in the vendor library (its result is not used) and
// destroys the object.
void ReleaseDocument(const VendorBinding& binding, PdfObject doc);

}  // namespace App::secure
