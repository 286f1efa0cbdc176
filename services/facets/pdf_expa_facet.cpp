/*
 * Reads a PDF through the vendor parser's binding over 54 names and reports its metadata, page
 * texts and images as XML. The constructor initialises the parser library only when that binding
 * is complete, and the destructor destroys any document and then uninitialises it. Each open
 * destroys the earlier document object, creates a new one, records the file or buffer size and
 * opens it. GetReportXml gathers the information texts, walks the pages through ReadPage, adds
 * dates, encryption and version numbers, writes the report and closes the document in the parser,
 * so a second report needs a new open.
 */
#include "services/facets/pdf_expa_facet.h"

#include <vector>

#include "kernel/export/export_buffers.h"
#include "platform/files/file_handle.h"
#include "platform/text/utf16.h"
#include "services/facets/pdf_texts.h"
#include "services/text/base64_crlf.h"
#include "services/text/utf16_text.h"

namespace App {
namespace {

using kroServices::ExtractedImage;
using kroServices::ExtractedPageText;
using kroServices::PdfMetadata;
using kroServices::ReportDate;

using VoidFn = void (*)();
using CreateFn = PdfObject (*)();
using ObjectFn = void (*)(PdfObject);
using ObjectIntFn = int32_t (*)(PdfObject);
using ObjectPtrFn = PdfObject (*)(PdfObject);
using TextFn = const char16_t* (*)(PdfObject);
using NameFn = const char* (*)(PdfObject);
using FloatFn = float (*)(PdfObject);
using PositionFn = const PdfPosition* (*)(PdfObject);
using DateFn = PdfDate (*)(PdfObject);
using BytesFn = const PdfBytes* (*)(PdfObject);
using SetIntFn = int32_t (*)(PdfObject, int32_t);
using StoreFn = int32_t (*)(PdfObject, const char*, int32_t);
using OpenWFn = int32_t (*)(PdfObject, const char16_t*, const char16_t*);
using OpenMemFn = int32_t (*)(PdfObject, const void*, int32_t, const char*);

// An information text as Base64 of its UTF-8 form; empty when absent.
// Throws Utf16Error for an unpaired surrogate.
std::string InfoText(const char16_t* text) {
  std::string base64;
  if (text == nullptr) return base64;
  std::string utf8;
  // A conversion that returns a failing status yields empty text rather than an error.
  if (kroServices::Utf16ToUtf8String(reinterpret_cast<const uint16_t*>(text), utf8) != KRO_OK) {
    return base64;
  }
  kroServices::Base64EncodeStringCrlf(utf8, base64);
  return base64;
}

// Aggregate-initialised, so the fields must stay in ReportDate's declaration order.
ReportDate ToReportDate(const PdfDate& d) {
  return ReportDate{d.year, d.month, d.day, d.hour, d.minute, d.second, d.utcOffset};
}

}  // namespace

CkroAppFacet_PdfExpaPDFTools::CkroAppFacet_PdfExpaPDFTools(void* library)
    : binding_(Krnl::MakeRef<VendorBinding>(library, kPdfParserNames, 54)) {
  // initialised_ keeps the destructor from uninitialising a library that was never initialised.
  if (binding_->Complete()) {
    binding_->Get<VoidFn>("ExpaInitialize")();
    initialised_ = true;
  }
}

CkroAppFacet_PdfExpaPDFTools::~CkroAppFacet_PdfExpaPDFTools() {
  if (!initialised_) return;
  DestroyDocument();
  binding_->Get<VoidFn>("ExpaUnInitialize")();
}

kroStatus CkroAppFacet_PdfExpaPDFTools::GetProvider(char** text, int32_t* length) {
  return ExportFixedText(kPdfToolsProvider, text, length);
}

kroStatus CkroAppFacet_PdfExpaPDFTools::GetFormat(char** text, int32_t* length) {
  return ExportFixedText(kPdfFormat, text, length);
}

void CkroAppFacet_PdfExpaPDFTools::DestroyDocument() {
  if (document_ == nullptr) return;
  binding_->Get<ObjectFn>("ExpaDocDestroyObject")(document_);
  document_ = nullptr;
  documentOpen_ = false;
}

kroStatus CkroAppFacet_PdfExpaPDFTools::NewDocument() {
  if (!binding_->Complete()) return KRO_E_UNAVAILABLE;
  DestroyDocument();
  document_ = binding_->Get<CreateFn>("ExpaDocCreateObject")();
  return document_ != nullptr ? KRO_OK : KRO_E_FAILED;
}

kroStatus CkroAppFacet_PdfExpaPDFTools::OpenFile(const char* path) {
  if (path == nullptr) return KRO_E_INVALID_ARG;
  uint32_t size = 0;
  // A size that cannot be read is recorded as 0, and the open still goes ahead.
  if (GetFileSizeUtf8(path, &size) != KRO_OK) size = 0;
  const kroStatus created = NewDocument();
  if (created != KRO_OK) return created;
  documentSize_ = size;
  std::vector<char16_t> wide;
  kroStatus status = KRO_OK;
  if (!Utf8ToWide(path, &wide) || wide.empty() || wide[0] == 0) {
    status = KRO_E_NOT_INITIALISED;
  } else if (binding_->Get<OpenWFn>("ExpaDocOpenW")(document_, wide.data(), nullptr) == 0) {
    status = KRO_E_FAILED;
  }
  // A failed open destroys the new document, and NewDocument already destroyed any earlier one, so
  // no document remains.
  if (status != KRO_OK) {
    DestroyDocument();
    return status;
  }
  documentOpen_ = true;
  return KRO_OK;
}

kroStatus CkroAppFacet_PdfExpaPDFTools::OpenMemory(const void* bytes, uint32_t length) {
  // Lengths above INT32_MAX are refused because the parser takes an int32_t length.
  if (bytes == nullptr || length > static_cast<uint32_t>(INT32_MAX)) return KRO_E_INVALID_ARG;
  const kroStatus created = NewDocument();
  if (created != KRO_OK) return created;
  documentSize_ = length;
  if (binding_->Get<OpenMemFn>("ExpaDocOpenMemA")(document_, bytes, static_cast<int32_t>(length),
                                                  nullptr) == 0) {
    DestroyDocument();
    return KRO_E_FAILED;
  }
  documentOpen_ = true;
  return KRO_OK;
}

void CkroAppFacet_PdfExpaPDFTools::ReadPage(int32_t page, PdfMetadata& m) {
  const VendorBinding& b = *binding_;
  // A page that cannot be selected, or that has no page or content object, adds nothing to the
  // report.
  if (b.Get<SetIntFn>("ExpaDocSetPageNo")(document_, page) == 0) return;
  PdfObject pageObject = b.Get<ObjectPtrFn>("ExpaDocGetPage")(document_);
  if (pageObject == nullptr) return;
  PdfObject content = b.Get<ObjectPtrFn>("ExpaPageGetContent")(pageObject);
  if (content == nullptr) return;

  while (b.Get<ObjectIntFn>("ExpaContentGetNextImage")(content) != 0) {
    PdfObject image = b.Get<ObjectPtrFn>("ExpaContentGetImage")(content);
    // A null image moves on to the next one; the loop ends when GetNextImage returns 0.
    if (image == nullptr) continue;
    b.Get<StoreFn>("ExpaImageStoreInMemoryA")(image, ".jpg", 0);
    const PdfBytes* stored = b.Get<BytesFn>("ExpaImageGetImage")(image);
    // An image the parser could not store is left out.
    if (stored == nullptr || stored->data == nullptr || stored->length <= 0) continue;
    ExtractedImage extracted;
    // Ids count stored images across the whole document: two on page 1 and one on page 3 get ids
    // 1, 2 and 3.
    extracted.id = ++m.imageCount;
    extracted.page = static_cast<uint32_t>(page);
    kroServices::Base64EncodeCrlf(stored->data, &stored->length, extracted.data);
    m.images.push_back(std::move(extracted));
  }

  b.Get<SetIntFn>("ExpaContentResetContent")(content, 1);
  b.Get<SetIntFn>("ExpaContentSetBreakWords")(content, 0);
  ExtractedPageText record;
  record.page = page;
  // Starts at -1, so the first positioned text reads the font unless its y is exactly -1. The font
  // name and size are read again only when y changes, and the record keeps the last ones read.
  float lastY = -1.0f;
  for (PdfObject text = b.Get<ObjectPtrFn>("ExpaContentGetNextText")(content); text != nullptr;
       text = b.Get<ObjectPtrFn>("ExpaContentGetNextText")(content)) {
    // Empty texts are skipped without moving lastY.
    if (b.Get<ObjectIntFn>("ExpaTextGetStringLength")(text) == 0) continue;
    const PdfPosition* position = b.Get<PositionFn>("ExpaTextGetPosition")(text);
    if (position != nullptr && position->y != lastY) {
      PdfObject state = b.Get<ObjectPtrFn>("ExpaContentGetGraphicsState")(content);
      PdfObject font = state != nullptr ? b.Get<ObjectPtrFn>("ExpaGSGetFont")(state) : nullptr;
      const char* name = font != nullptr ? b.Get<NameFn>("ExpaFontGetBaseName")(font) : nullptr;
      record.fontName = name != nullptr ? name : "";
      record.fontSize = b.Get<FloatFn>("ExpaTextGetFontSize")(text);
    }
    // A text without a position keeps the previous y.
    const float y = position != nullptr ? position->y : lastY;
    // Each text becomes one line of the page text. A text that fails to convert is dropped and
    // also leaves lastY unchanged.
    if (const char16_t* unicode = b.Get<TextFn>("ExpaTextGetUnicodeString")(text)) {
      std::string utf8;
      if (kroServices::Utf16ToUtf8String(reinterpret_cast<const uint16_t*>(unicode), utf8) !=
          KRO_OK) {
        continue;
      }
      record.text += utf8;
      record.text += '\n';
    }
    lastY = y;
  }
  // A page without text adds no record.
  if (!record.text.empty()) m.texts.push_back(std::move(record));
}

kroStatus CkroAppFacet_PdfExpaPDFTools::GetReportXml(void** outXml, int32_t* outLength) {
  if (outXml == nullptr || outLength == nullptr) return KRO_E_INVALID_ARG;
  if (document_ == nullptr || !documentOpen_) return KRO_E_NOT_INITIALISED;
  if (!binding_->Complete()) return KRO_E_UNAVAILABLE;
  const VendorBinding& b = *binding_;
  try {
    PdfMetadata m;
    m.title = InfoText(b.Get<TextFn>("ExpaDocGetTitleW")(document_));
    m.author = InfoText(b.Get<TextFn>("ExpaDocGetAuthorW")(document_));
    m.creator = InfoText(b.Get<TextFn>("ExpaDocGetCreatorW")(document_));
    m.producer = InfoText(b.Get<TextFn>("ExpaDocGetProducerW")(document_));
    m.subject = InfoText(b.Get<TextFn>("ExpaDocGetSubjectW")(document_));
    m.keywords = InfoText(b.Get<TextFn>("ExpaDocGetKeywordsW")(document_));
    m.pageCount = b.Get<ObjectIntFn>("ExpaDocGetPageCount")(document_);
    // Pages run from 1 to pageCount: a count of 3 reads pages 1, 2 and 3, and a count of 0 or less
    // reads none. The break stops ++page from overflowing at INT32_MAX.
    for (int32_t page = 1; page >= 1 && page <= m.pageCount; ++page) {
      ReadPage(page, m);
      if (page == INT32_MAX) break;
    }
    m.creationDate = ToReportDate(b.Get<DateFn>("ExpaDocGetCreationDate")(document_));
    m.modificationDate = ToReportDate(b.Get<DateFn>("ExpaDocGetModDate")(document_));
    m.encrypted = b.Get<ObjectIntFn>("ExpaDocIsEncrypted")(document_);
    m.versionMinor = b.Get<ObjectIntFn>("ExpaDocGetMinorVersion")(document_);
    m.versionMajor = b.Get<ObjectIntFn>("ExpaDocGetMajorVersion")(document_);
    m.fileSize = documentSize_;
    const std::string xml = kroServices::WritePdfMetadataReport(m);
    // The document is closed in the parser only on success. On an exception documentOpen_ stays
    // true, so GetReportXml can run again on the same document.
    b.Get<ObjectFn>("ExpaDocClose")(document_);
    documentOpen_ = false;
    return Krnl::ExportString(xml, outXml, outLength);
  } catch (...) {
    return KRO_E_DECODE;
  }
}

kroStatus CkroAppFacet_PdfExpaPDFTools::Close() {
  // Without a document object this reports KRO_E_NOT_INITIALISED; otherwise the object is
  // destroyed.
  if (document_ == nullptr) return KRO_E_NOT_INITIALISED;
  DestroyDocument();
  return KRO_OK;
}

}  // namespace App
