/*
 * Drives the vendor's PDF validator through a binding over 28 names. The constructor initialises
 * the library only when that binding is complete, and the destructor destroys any validator and
 * then uninitialises it. Each open destroys the previous validator object, creates a new one and
 * opens a file or memory buffer. GetReportXml validates the open document, turns its error list
 * into a validation report with Base64 messages, closes the document in the library and exports
 * the XML. Close destroys the validator object.
 */
#include "services/facets/doc_validator_facet.h"

#include <cstring>
#include <vector>

#include "kernel/export/export_buffers.h"
#include "platform/text/utf16.h"
#include "services/facets/pdf_texts.h"
#include "services/reports/validation_report.h"
#include "services/text/base64_crlf.h"

namespace App {
namespace {

using VoidFn = void (*)();
using CreateFn = PdfObject (*)();
using ObjectFn = void (*)(PdfObject);
using ObjectIntFn = int32_t (*)(PdfObject);
using SetIntFn = void (*)(PdfObject, int32_t);
using NextErrorFn = PdfObject (*)(PdfObject);
using OpenWFn = int32_t (*)(PdfObject, const char16_t*, const char16_t*, int32_t);
using OpenMemFn = int32_t (*)(PdfObject, const void*, int32_t, const char*, int32_t);
using MessageFn = int32_t (*)(PdfObject, char*, int32_t);

// Passed unchanged to both opens.
constexpr int32_t kConformance = 0x1401;
constexpr int32_t kReportingLevel = 3;
// A longer message is cut to this many bytes.
constexpr int32_t kMessageLimit = 1 << 20;

}  // namespace

CkroAppFacet_DocValPDFTools::CkroAppFacet_DocValPDFTools(void* library)
    : binding_(Krnl::MakeRef<VendorBinding>(library, kPdfValidatorNames, 28)) {
  // initialised_ records the initialise call, so the destructor uninitialises only what was
  // initialised.
  if (binding_->Complete()) {
    binding_->Get<VoidFn>("PdfValidatorInitialize")();
    initialised_ = true;
  }
}

CkroAppFacet_DocValPDFTools::~CkroAppFacet_DocValPDFTools() {
  if (!initialised_) return;
  DestroyValidator();
  binding_->Get<VoidFn>("PdfValidatorUnInitialize")();
}

kroStatus CkroAppFacet_DocValPDFTools::GetProvider(char** text, int32_t* length) {
  return ExportFixedText(kPdfToolsProvider, text, length);
}

kroStatus CkroAppFacet_DocValPDFTools::GetFormat(char** text, int32_t* length) {
  return ExportFixedText(kPdfFormat, text, length);
}

// Does nothing without a validator; otherwise it also clears documentOpen_, so documentOpen_ is
// never true without a validator.
void CkroAppFacet_DocValPDFTools::DestroyValidator() {
  if (validator_ == nullptr) return;
  binding_->Get<ObjectFn>("PdfValidatorDestroyObject")(validator_);
  validator_ = nullptr;
  documentOpen_ = false;
}

// The completeness check comes first, so no vendor call goes through an incomplete binding. Any
// earlier validator, with its document, is destroyed before the new one is created.
kroStatus CkroAppFacet_DocValPDFTools::NewValidator() {
  if (!binding_->Complete()) return KRO_E_UNAVAILABLE;
  DestroyValidator();
  validator_ = binding_->Get<CreateFn>("PdfValidatorCreateObject")();
  return validator_ != nullptr ? KRO_OK : KRO_E_FAILED;
}

kroStatus CkroAppFacet_DocValPDFTools::OpenFile(const char* path) {
  if (path == nullptr) return KRO_E_INVALID_ARG;
  const kroStatus created = NewValidator();
  if (created != KRO_OK) return created;
  std::vector<char16_t> wide;
  kroStatus status = KRO_OK;
  if (!Utf8ToWide(path, &wide) || wide.empty() || wide[0] == 0) {
    status = KRO_E_NOT_INITIALISED;
  } else if (binding_->Get<OpenWFn>("PdfValidatorOpenW")(validator_, wide.data(), nullptr,
                                                          kConformance) == 0) {
    status = KRO_E_FAILED;
  }
  // A failed open destroys the fresh validator. After any failure no document is open, including
  // one opened earlier.
  if (status != KRO_OK) {
    DestroyValidator();
    return status;
  }
  documentOpen_ = true;
  return KRO_OK;
}

kroStatus CkroAppFacet_DocValPDFTools::OpenMemory(const void* bytes, uint32_t length) {
  // Lengths above INT32_MAX are refused because the vendor takes an int32_t: 0x80000000 would
  // arrive negative.
  if (bytes == nullptr || length > static_cast<uint32_t>(INT32_MAX)) return KRO_E_INVALID_ARG;
  const kroStatus created = NewValidator();
  if (created != KRO_OK) return created;
  if (binding_->Get<OpenMemFn>("PdfValidatorOpenMemA")(
          validator_, bytes, static_cast<int32_t>(length), nullptr, kConformance) == 0) {
    DestroyValidator();
    return KRO_E_FAILED;
  }
  documentOpen_ = true;
  return KRO_OK;
}

kroStatus CkroAppFacet_DocValPDFTools::GetReportXml(void** outXml, int32_t* outLength) {
  if (outXml == nullptr || outLength == nullptr) return KRO_E_INVALID_ARG;
  if (validator_ == nullptr || !documentOpen_) return KRO_E_NOT_INITIALISED;
  if (!binding_->Complete()) return KRO_E_UNAVAILABLE;
  const VendorBinding& b = *binding_;
  // Closes the document but keeps the validator object; only a new open sets documentOpen_ again.
  const auto closeDocument = [&] {
    b.Get<ObjectFn>("PdfValidatorClose")(validator_);
    documentOpen_ = false;
  };
  try {
    b.Get<SetIntFn>("PdfValidatorSetStopOnError")(validator_, 0);
    b.Get<SetIntFn>("PdfValidatorSetReportingLevel")(validator_, kReportingLevel);
    // The result of Validate is not checked; the report is built from the error list alone.
    b.Get<ObjectIntFn>("PdfValidatorValidate")(validator_);

    kroServices::ValidationReportWriter report;
    const auto message = b.Get<MessageFn>("PdfValidatorErrorGetMessageA");
    for (PdfObject error = b.Get<NextErrorFn>("PdfValidatorGetFirstError")(validator_);
         error != nullptr; error = b.Get<NextErrorFn>("PdfValidatorGetNextError")(validator_)) {
      kroServices::ValidatorMessage m;
      m.errorCode = b.Get<ObjectIntFn>("PdfValidatorErrorGetErrorCode")(error);
      // The first call asks for the message size, which is then clamped: a reported 2,000,000
      // becomes 1,048,576, and a size of 0 or less leaves messageBase64 empty.
      int32_t size = message(error, nullptr, 0);
      if (size > kMessageLimit) size = kMessageLimit;
      if (size > 0) {
        std::vector<char> text(static_cast<size_t>(size), '\0');
        message(error, text.data(), size);
        // Only the bytes before the first NUL within the buffer are encoded.
        const int32_t used = static_cast<int32_t>(strnlen(text.data(), text.size()));
        kroServices::Base64EncodeCrlf(reinterpret_cast<const unsigned char*>(text.data()), &used,
                                      m.messageBase64);
      }
      m.pageNr = b.Get<ObjectIntFn>("PdfValidatorErrorGetPageNo")(error);
      m.objectNr = b.Get<ObjectIntFn>("PdfValidatorErrorGetObjectNo")(error);
      m.count = b.Get<ObjectIntFn>("PdfValidatorErrorGetCount")(error);
      report.AddMessage(m);
      // Each error object is freed after its fields are read.
      b.Get<ObjectFn>("PdfValidatorErrorFreeObject")(error);
    }
    // The document is closed whether or not the export succeeds. It is also closed on the
    // exception path, which reports KRO_E_DECODE.
    const std::string xml = report.Finish();
    closeDocument();
    return Krnl::ExportString(xml, outXml, outLength);
  } catch (...) {
    closeDocument();
    return KRO_E_DECODE;
  }
}

kroStatus CkroAppFacet_DocValPDFTools::Close() {
  DestroyValidator();
  return KRO_OK;
}

}  // namespace App
