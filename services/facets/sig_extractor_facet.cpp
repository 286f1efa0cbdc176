/*
 * Reads the signatures of a PDF document through the vendor's secure library, whose entry points
 * are bound by name, and hands them out as lists of byte strings. Open empties the shared
 * SignatureCollector, releases any earlier document, then creates and opens a new vendor document
 * object. ReadSignatures then validates each signature and passes the bytes of its revision to the
 * collector's newest record. GetSignatures copies the collector's records into a calloc'd array
 * that the caller takes over. Close closes and destroys the document and empties the collector;
 * Open returns KRO_E_UNAVAILABLE unless every bound name resolved.
 */
#include "services/facets/sig_extractor_facet.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "kernel/export/export_buffers.h"
#include "services/facets/pdf_secure_calls.h"
#include "services/facets/pdf_signature_handler.h"
#include "services/facets/pdf_texts.h"

namespace App {
namespace {

using namespace secure;

// Frees the first count lists of a partly built array, then the outer array. For example, a
// failure while exporting record 0 calls this with count 0, which frees only the outer array.
void FreeLists(ByteStringList* lists, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t k = 0; k < lists[i].count; ++k) std::free(lists[i].items[k].bytes);
    std::free(lists[i].items);
  }
  std::free(lists);
}

}  // namespace

// The count passed must equal the length of kPdfSecureExtractNames; this is the only table here
// that holds the revision names ReadSignatures fetches.
CkroAppFacet_SigExtrPDFTools::CkroAppFacet_SigExtrPDFTools(void* library)
    : binding_(Krnl::MakeRef<VendorBinding>(library, kPdfSecureExtractNames, 90)) {}

CkroAppFacet_SigExtrPDFTools::~CkroAppFacet_SigExtrPDFTools() { GiveUpDocument(); }

// The vendor release runs only when every name resolved. document_ is cleared either way.
void CkroAppFacet_SigExtrPDFTools::GiveUpDocument() {
  if (binding_->Complete()) ReleaseDocument(*binding_, document_);
  document_ = nullptr;
}

kroStatus CkroAppFacet_SigExtrPDFTools::GetProvider(char** text, int32_t* length) {
  return ExportFixedText(kPdfToolsProvider, text, length);
}

kroStatus CkroAppFacet_SigExtrPDFTools::GetFormat(char** text, int32_t* length) {
  return ExportFixedText(kPdfFormat, text, length);
}

kroStatus CkroAppFacet_SigExtrPDFTools::Open(const void* pdfOrPath, uint32_t length) {
  if (pdfOrPath == nullptr) return KRO_E_INVALID_ARG;
  if (!binding_->Complete()) return KRO_E_UNAVAILABLE;
  // The collector is emptied first so the records of an earlier Open never mix with this
  // document's.
  SignatureCollector::Instance().Clear();
  ReleaseDocument(*binding_, document_);
  document_ = nullptr;
  try {
    // Only a path is limited to kMaxPathBytes; a PDF held in memory passes at any length.
    if (!IsPdfInMemory(pdfOrPath, length) && length > kMaxPathBytes) return KRO_E_FAILED;
    document_ = binding_->Get<CreateFn>("PdfSecureCreateObject")();
    if (document_ == nullptr) return KRO_E_FAILED;
    const kroStatus opened = OpenDocument(*binding_, document_, pdfOrPath, length, nullptr);
    // On a failed open the new object is destroyed here and the vendor's status is returned
    // unchanged.
    if (opened != KRO_OK) {
      binding_->Get<ObjectFn>("PdfSecureDestroyObject")(document_);
      document_ = nullptr;
      return opened;
    }
    // KRO_E_NO_VALUE from ReadSignatures still leaves the document open, so Close is needed
    // afterwards.
    return ReadSignatures();
  } catch (...) {
    return KRO_E_FAILED;
  }
}

kroStatus CkroAppFacet_SigExtrPDFTools::ReadSignatures() {
  const VendorBinding& b = *binding_;
  SignatureCollector& collector = SignatureCollector::Instance();
  // A zero or negative count skips the loop, so the result then rests only on the collector's
  // records.
  const int32_t count = b.Get<ObjectStatusFn>("PdfSecureGetSignatureCount")(document_);
  const auto getRevision = b.Get<GetRevisionFn>("PdfSecureGetRevision");
  for (int32_t i = 0; i < count; ++i) {
    PdfObject signature = b.Get<GetSignatureFn>("PdfSecureGetSignature")(document_, i);
    if (signature == nullptr) continue;
    b.Get<ValidateSignatureFn>("PdfSecureValidateSignature")(document_, signature);
    const int32_t revision = b.Get<ObjectStatusFn>("PdfSignatureGetRevision")(signature);
    // The first call asks only for the size, with no buffer and a length of 0; the second call
    // fills the buffer.
    const int32_t size = getRevision(document_, revision, nullptr, 0);
    // A revision with no bytes adds nothing to the collector for this signature.
    if (size <= 0) continue;
    std::string bytes(static_cast<size_t>(size), '\0');
    const int32_t got = getRevision(document_, revision,
                                    reinterpret_cast<unsigned char*>(bytes.data()), size);
    // A read that fills less than it announced keeps what it filled.
    if (got >= 0 && got < size) bytes.resize(static_cast<size_t>(got));
    collector.CompleteNewest(std::move(bytes));
  }
  // The result depends on the collector's records, not on the reported count.
  return collector.Records().empty() ? KRO_E_NO_VALUE : KRO_OK;
}

kroStatus CkroAppFacet_SigExtrPDFTools::GetSignatures(ByteStringList** outList,
                                                      int32_t* outCount) {
  if (outList == nullptr || outCount == nullptr) return KRO_E_INVALID_ARG;
  if (document_ == nullptr) return KRO_E_NOT_INITIALISED;
  try {
    // The records are copied by value, so the collector can change while the lists are built.
    const auto records = SignatureCollector::Instance().Records();
    const int32_t count = static_cast<int32_t>(records.size());
    ByteStringList* lists = nullptr;
    // With no records, the list stays NULL and the call writes NULL, 0 and returns KRO_OK.
    if (count > 0) {
      lists = static_cast<ByteStringList*>(std::calloc(records.size(), sizeof(ByteStringList)));
      if (lists == nullptr) return KRO_E_NO_MEMORY;
    }
    for (int32_t i = 0; i < count; ++i) {
      const kroStatus status = Krnl::ExportStringListPair(*records[static_cast<size_t>(i)], &lists[i]);
      if (status != KRO_OK) {
        // Only the i lists filled so far are freed; nothing is written to the outputs.
        FreeLists(lists, i);
        return status;
      }
    }
    *outList = lists;
    *outCount = count;
    return KRO_OK;
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
}

kroStatus CkroAppFacet_SigExtrPDFTools::Close() {
  if (document_ == nullptr) return KRO_E_NOT_INITIALISED;
  // When the vendor close fails, the document and the records stay as they were, so Close can be
  // called again.
  if (binding_->Get<ObjectStatusFn>("PdfSecureClose")(document_) <= 0) return KRO_E_FAILED;
  SignatureCollector::Instance().Clear();
  binding_->Get<ObjectFn>("PdfSecureDestroyObject")(document_);
  document_ = nullptr;
  return KRO_OK;
}

}  // namespace App
