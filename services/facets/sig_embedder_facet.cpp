/*
 * Implements the kind 1 facet, which adds a signature to a PDF through the vendor's signing
 * library. Init initialises the library once and registers the handler table. Open stores the
 * host's sign callback, releases the previous document and signature objects and opens a new
 * document. PrepareDocument applies the appearance items of a parameter list to the signature,
 * adds it, saves the document in memory and then destroys the signature; GetSignedDocument hands
 * out the saved bytes until Close or the next Open, and the destructor releases objects before it
 * uninitialises the library.
 */
#include "services/facets/sig_embedder_facet.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/export/export_buffers.h"
#include "kernel/runtime/error_record.h"
#include "services/facets/pdf_secure_calls.h"
#include "services/facets/pdf_signature_handler.h"
#include "services/facets/default_font.h"
#include "services/facets/pdf_texts.h"
#include "services/text/name_latin1.h"

namespace App {
namespace {

using namespace secure;

// Indexes into the PrepareDocument parameter list; no other position is read.
enum Item : int32_t {
  kSignerName = 2,
  kReason = 4,
  kLocation = 5,
  kImageFile = 19,
  kVisible = 27,
  kPageNo = 30,
  kRectX = 31,
  kRectY = 32,
  kRectWidth = 33,
  kRectHeight = 34,
  kFillColour = 47,
};

constexpr int32_t kDefaultStrokeColour = 0x6699FF;

// The list's items as C strings; false for an item whose length is negative
// or whose bytes are missing.
bool CopyItems(const ByteStringList& list, std::vector<std::string>& items,
               std::vector<bool>& present) {
  items.assign(static_cast<size_t>(list.count), std::string());
  present.assign(static_cast<size_t>(list.count), false);
  for (int32_t i = 0; i < list.count; ++i) {
    const ByteString& item = list.items[i];
    // A negative length, or a positive length without bytes, rejects the whole list.
    if (item.length < 0 || (item.length > 0 && item.bytes == nullptr)) return false;
    // present is true for any non-null bytes, even with length 0, which lets an empty location
    // still be set.
    present[static_cast<size_t>(i)] = item.bytes != nullptr;
    if (item.length > 0) {
      const char* bytes = reinterpret_cast<const char*>(item.bytes);
      // The copy stops at the first NUL within the length, so the four bytes a, b, NUL, c give
      // "ab".
      items[static_cast<size_t>(i)].assign(bytes, strnlen(bytes, static_cast<size_t>(item.length)));
    }
  }
  return true;
}

// A decimal integer after optional blanks and sign, as C's atoi reads it,
// held to the 32-bit range; `fallback` when no digit follows.
int32_t ReadInteger(const std::string& text, int32_t fallback) {
  size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return fallback;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int64_t value = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    value = value * 10 + (text[i] - '0');
    // Saturating at INT32_MAX + 1 keeps the 64-bit value from overflowing and still lets
    // "-2147483648" come out as INT32_MIN; a positive value that large ends as INT32_MAX.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (!digits) return fallback;
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// A decimal number in the classic form (a point before the fraction); 0
// when the text does not start with one.
float ReadFloat(const std::string& text) {
  size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return 0.0f;
  // std::from_chars accepts no leading plus sign, so it is skipped here; when no number follows,
  // value keeps its 0.
  if (text[i] == '+') ++i;
  float value = 0.0f;
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

void ClearThreadError() {
  ErrorRecord* record = GetThreadErrorRecord();
  // Every field is reset except the shared flag bit.
  const uint32_t shared = record->flags & KRO_ERRFLAG_SHARED;
  record->errnoValue = 0;
  record->systemCode = 0;
  record->context = 0;
  record->flags = shared;
  record->text[0] = '\0';
}

}  // namespace

CkroAppFacet_SigEmbrPDFTools::CkroAppFacet_SigEmbrPDFTools(void* library)
    : binding_(Krnl::MakeRef<VendorBinding>(library, kPdfSecureEmbedNames, 85)) {
  // An incomplete binding leaves the facet unavailable, which also makes Init fail.
  available_ = binding_->Complete();
}

CkroAppFacet_SigEmbrPDFTools::~CkroAppFacet_SigEmbrPDFTools() {
  // With an incomplete binding, nothing was created or initialised.
  if (!binding_->Complete()) return;
  // Vendor objects are destroyed while the library is still initialised.
  ReleaseObjects();
  if (initialised_) binding_->Get<VoidFn>("PdfSecureUnInitialize")();
  // The vendor no longer calls the handler once it is uninitialised.
  handlerTable_.reset();
}

kroStatus CkroAppFacet_SigEmbrPDFTools::Init(const kroServices::HostServiceTable*) {
  if (!available_) return KRO_E_INVALID_ARG;
  // Once registration has succeeded, a second Init does nothing.
  if (handlerTable_) return KRO_OK;  // registered by an earlier Init
  // Stays cleared until registration succeeds, so any failure below leaves the facet unavailable.
  available_ = false;
  try {
    // initialised_ keeps a retried Init from initialising the library twice after a failed
    // registration.
    if (!initialised_) binding_->Get<VoidFn>("PdfSecureInitialize")();
    initialised_ = true;
    auto table = std::unique_ptr<SignatureHandlerTable>(new (std::nothrow) SignatureHandlerTable);
    if (!table) return KRO_E_NO_MEMORY;
    *table = MakeSignatureHandlerTable();
    // The table must outlive the registration, as the destructor shows, so it is kept in
    // handlerTable_; any result other than 1 counts as a failure.
    if (binding_->Get<RegisterHandlerFn>("PdfRegisterSignatureHandler")(table.get()) != 1) {
      return KRO_E_DECODE;
    }
    handlerTable_ = std::move(table);
    available_ = true;
    return KRO_OK;
  } catch (...) {
    return KRO_E_FAILED;
  }
}

kroStatus CkroAppFacet_SigEmbrPDFTools::GetProvider(char** text, int32_t* length) {
  return ExportFixedText(kPdfToolsProvider, text, length);
}

kroStatus CkroAppFacet_SigEmbrPDFTools::GetFormat(char** text, int32_t* length) {
  return ExportFixedText(kPdfFormat, text, length);
}

void CkroAppFacet_SigEmbrPDFTools::ReleaseObjects() {
  if (signature_ != nullptr) binding_->Get<ObjectFn>("PdfSignatureDestroyObject")(signature_);
  signature_ = nullptr;
  ReleaseDocument(*binding_, document_);
  document_ = nullptr;
}

kroStatus CkroAppFacet_SigEmbrPDFTools::Open(const void* pdfOrPath, uint32_t length,
                                             SignCallback callback, int32_t userData) {
  if (pdfOrPath == nullptr || length == 0 || callback == nullptr) return KRO_E_INVALID_ARG;
  if (!binding_->Complete()) return KRO_E_UNAVAILABLE;
  // The callback is module-wide, so the latest Open of any embedder facet decides where sign
  // requests go.
  SetSignCallback(callback);
  // The objects of the previous Open (and the bytes handed out from them)
  // end here.
  ReleaseObjects();
  document_ = binding_->Get<CreateFn>("PdfSecureCreateObject")();
  if (document_ == nullptr) return KRO_E_FAILED;
  const kroStatus opened = OpenDocument(*binding_, document_, pdfOrPath, length, &path_);
  if (opened != KRO_OK) {
    // Destroyed without a close, because the document never opened.
    binding_->Get<ObjectFn>("PdfSecureDestroyObject")(document_);
    document_ = nullptr;
    return opened;
  }
  signature_ = binding_->Get<CreateFn>("PdfSignatureCreateObject")();
  // The opened document stays held and is released by the next Open, by Close or by the
  // destructor.
  if (signature_ == nullptr) return KRO_E_NOT_INITIALISED;
  binding_->Get<SetUserDataFn>("PdfSignatureSetUserData")(signature_, userData);
  return KRO_OK;
}

kroStatus CkroAppFacet_SigEmbrPDFTools::PrepareDocument(const ByteStringList* params) {
  ClearThreadError();
  const char* font = kroServices::DefaultFontBytes();
  const int32_t fontLength = kroServices::DefaultFontLength();
  if (font == nullptr || fontLength <= 0) return KRO_E_UNAVAILABLE;
  if (params == nullptr || params->count < kAppearanceItems || params->items == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  // signature_ is destroyed at the end of a successful call, so a second PrepareDocument needs a
  // new Open.
  if (document_ == nullptr || signature_ == nullptr) return KRO_E_NOT_INITIALISED;
  std::vector<std::string> item;
  std::vector<bool> present;
  try {
    if (!CopyItems(*params, item, present)) return KRO_E_INVALID_ARG;
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
  const VendorBinding& b = *binding_;
  const auto setText = [&](const char* name, const std::string& text) {
    b.Get<SetTextFn>(name)(signature_, text.c_str());
  };
  const auto setInt = [&](const char* name, int32_t value) {
    b.Get<SetIntFn>(name)(signature_, value);
  };

  b.Get<SetFontMemFn>("PdfSignatureSetFont1Mem")(signature_, font, fontLength);
  if (!item[kSignerName].empty()) {
    // The signer name is converted to Latin-1 before it is set.
    setText("PdfSignatureSetNameA", kroServices::NameToLatin1(item[kSignerName]));
  }
  if (!item[kReason].empty()) setText("PdfSignatureSetReasonA", item[kReason]);
  // Unlike the other texts, the location is set even when it is empty, as long as its bytes were
  // given.
  if (present[kLocation]) setText("PdfSignatureSetLocationA", item[kLocation]);
  if (!item[kImageFile].empty()) {
    // An image brings a fill colour of -1, but a fill colour item below replaces it.
    setInt("PdfSignatureSetFillColor", -1);
    setText("PdfSignatureSetImageFileNameA", item[kImageFile]);
  }
  if (!item[kFillColour].empty()) {
    setInt("PdfSignatureSetFillColor", ReadInteger(item[kFillColour], 0));
  } else {
    // The default stroke colour is used only when no fill colour is given.
    setInt("PdfSignatureSetStrokeColor", kDefaultStrokeColour);
  }
  // Text without digits, such as "abc", selects page 1.
  if (!item[kPageNo].empty()) setInt("PdfSignatureSetPageNo", ReadInteger(item[kPageNo], 1));
  const auto setRect = b.Get<SetRectFn>("PdfSignatureSetRect");
  if (item[kVisible] == "true" && !item[kRectX].empty() && !item[kRectY].empty() &&
      !item[kRectWidth].empty() && !item[kRectHeight].empty()) {
    const float x = ReadFloat(item[kRectX]);
    const float y = ReadFloat(item[kRectY]);
    // Width and height become the far corner: x 10, y 20, width 100 and height 50 give {10, 20,
    // 110, 70}.
    const float rect[4] = {x, y, x + ReadFloat(item[kRectWidth]), y + ReadFloat(item[kRectHeight])};
    setRect(signature_, rect);
  } else if (item[kVisible] == "false") {
    const float none[4] = {0, 0, 0, 0};
    setRect(signature_, none);
  }
  // A failed add or save leaves signature_ set, and the next Open or Close destroys it.
  if (b.Get<AddSignatureFn>("PdfSecureAddSignature")(document_, signature_) <= 0) {
    return KRO_E_FAILED;
  }
  if (b.Get<SaveInMemoryFn>("PdfSecureSaveInMemoryA")(document_, nullptr, nullptr, -1, 128,
                                                       nullptr, nullptr) < 0) {
    ClearThreadError();
    return KRO_E_FAILED;
  }
  b.Get<ObjectFn>("PdfSignatureDestroyObject")(signature_);
  signature_ = nullptr;
  return KRO_OK;
}

kroStatus CkroAppFacet_SigEmbrPDFTools::GetSignedDocument(const void** outPdf,
                                                          int32_t* outLength) {
  if (outPdf == nullptr || outLength == nullptr) return KRO_E_INVALID_ARG;
  if (document_ == nullptr) return KRO_E_NOT_INITIALISED;
  const PdfBytes* saved = binding_->Get<GetPdfFn>("PdfSecureGetPdf")(document_);
  // The bytes belong to the vendor document and stay valid only until the next Open or Close.
  if (saved == nullptr || saved->data == nullptr || saved->length <= 0) return KRO_E_NO_VALUE;
  *outPdf = saved->data;
  *outLength = saved->length;
  return KRO_OK;
}

kroStatus CkroAppFacet_SigEmbrPDFTools::Close() {
  if (document_ == nullptr) return KRO_E_NOT_INITIALISED;
  // When the vendor refuses to close, the document is kept, so Close can be tried again.
  if (binding_->Get<ObjectStatusFn>("PdfSecureClose")(document_) <= 0) return KRO_E_FAILED;
  binding_->Get<ObjectFn>("PdfSecureDestroyObject")(document_);
  document_ = nullptr;
  if (signature_ != nullptr) binding_->Get<ObjectFn>("PdfSignatureDestroyObject")(signature_);
  signature_ = nullptr;
  return KRO_OK;
}

kroStatus CkroAppFacet_SigEmbrPDFTools::ValidateSignatures() {
  if (document_ == nullptr) return KRO_E_NOT_INITIALISED;
  const VendorBinding& b = *binding_;
  const int32_t count = b.Get<ObjectStatusFn>("PdfSecureGetSignatureCount")(document_);
  // A negative count runs no iterations, a null signature is skipped and each validation result is
  // ignored, so the call returns KRO_OK whenever a document is held.
  for (int32_t i = 0; i < count; ++i) {
    PdfObject signature = b.Get<GetSignatureFn>("PdfSecureGetSignature")(document_, i);
    if (signature != nullptr) {
      b.Get<ValidateSignatureFn>("PdfSecureValidateSignature")(document_, signature);
    }
  }
  return KRO_OK;
}

}  // namespace App
