// Stand-in of the PDF vendor's validator "libPdfValidatorAPI.so": the test
// scripts the messages that validating a document yields; every call is
// recorded. Built without one name as an incomplete library.
#include <algorithm>
#include <cstring>
#include <memory>

#include "fake_pdf_common.h"

using fake::Name;
using fake::Record;

namespace {

// One scripted validation message. Its text is copied when the test adds it.
struct Message {
  int32_t code, count, objectNr, pageNr;
  std::string text;
  int32_t reportedSize;  // the size the message claims; -1: its real one
};

// validated is set only by validating an open validator. next is the cursor into the shared
// message list.
struct Validator {
  bool open = false;
  bool validated = false;
  size_t next = 0;
};

// Shared by every validator object and kept until Fake_Validator_Clear. Each validation replays
// the whole list from the start.
std::vector<Message> g_messages;

Validator* V(void* v) { return static_cast<Validator*>(v); }
Message* M(void* e) { return static_cast<Message*>(e); }

}  // namespace

FAKE_EXPORT void Fake_Validator_Clear() { g_messages.clear(); }
FAKE_EXPORT void Fake_Validator_AddMessage(int32_t code, int32_t count, int32_t objectNr,
                                           int32_t pageNr, const char* text,
                                           int32_t reportedSize) {
  g_messages.push_back({code, count, objectNr, pageNr, text, reportedSize});
}

FAKE_EXPORT void PdfValidatorInitialize() { Record("PdfValidatorInitialize"); }
FAKE_EXPORT void PdfValidatorUnInitialize() { Record("PdfValidatorUnInitialize"); }
FAKE_EXPORT void* PdfValidatorCreateObject() {
  if (fake::Fails("PdfValidatorCreateObject")) return nullptr;
  auto* v = new Validator;
  fake::Named(v, "validator");
  Record("PdfValidatorCreateObject -> " + Name(v));
  return v;
}
FAKE_EXPORT void PdfValidatorDestroyObject(void* v) {
  Record("PdfValidatorDestroyObject " + Name(v));
  fake::Forget(v);
  delete V(v);
}
FAKE_EXPORT int32_t PdfValidatorOpenW(void* v, const char16_t* path, const char16_t* password,
                                      int32_t conformance) {
  Record("PdfValidatorOpenW " + Name(v) + " " + fake::Utf16ToAscii(path) +
         (password == nullptr ? " null " : " pw ") + std::to_string(conformance));
  if (fake::Fails("PdfValidatorOpenW")) return 0;
  V(v)->open = true;
  return 1;
}
FAKE_EXPORT int32_t PdfValidatorOpenMemA(void* v, const void* bytes, int32_t length,
                                         const char* password, int32_t conformance) {
  Record("PdfValidatorOpenMemA " + Name(v) + " '" +
         std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)) + "'" +
         (password == nullptr ? " null " : " pw ") + std::to_string(conformance));
  if (fake::Fails("PdfValidatorOpenMemA")) return 0;
  V(v)->open = true;
  return 1;
}
FAKE_EXPORT void PdfValidatorClose(void* v) {
  Record("PdfValidatorClose " + Name(v));
  // Closing leaves validated as it was, so errors from an earlier validation can still be fetched.
  V(v)->open = false;
}
FAKE_EXPORT void PdfValidatorSetStopOnError(void* v, int32_t value) {
  Record("PdfValidatorSetStopOnError " + Name(v) + " " + std::to_string(value));
}
FAKE_EXPORT void PdfValidatorSetReportingLevel(void* v, int32_t value) {
  Record("PdfValidatorSetReportingLevel " + Name(v) + " " + std::to_string(value));
}
FAKE_EXPORT int32_t PdfValidatorValidate(void* v) {
  Record("PdfValidatorValidate " + Name(v));
  // Validating an unopened validator yields no errors, and the cursor restarts at the first
  // message. The result is 1 only when no messages are scripted.
  V(v)->validated = V(v)->open;
  V(v)->next = 0;
  return g_messages.empty() ? 1 : 0;
}
// Each error is a copy the caller frees.
FAKE_EXPORT void* PdfValidatorGetNextError(void* v) {
  Validator& val = *V(v);
  // Returns null before a validation of an open validator and after the last message.
  if (!val.validated || val.next >= g_messages.size()) return nullptr;
  // Each call hands out a fresh copy and advances the cursor. The caller frees it with
  // PdfValidatorErrorFreeObject, and the list itself is untouched.
  auto* e = new Message(g_messages[val.next++]);
  fake::Named(e, "error");
  return e;
}
FAKE_EXPORT void* PdfValidatorGetFirstError(void* v) {
  // Rewinding lets the first message be fetched again without validating anew.
  V(v)->next = 0;
  return PdfValidatorGetNextError(v);
}
FAKE_EXPORT int32_t PdfValidatorErrorGetErrorCode(void* e) { return M(e)->code; }
FAKE_EXPORT int32_t PdfValidatorErrorGetCount(void* e) { return M(e)->count; }
FAKE_EXPORT int32_t PdfValidatorErrorGetObjectNo(void* e) { return M(e)->objectNr; }
FAKE_EXPORT int32_t PdfValidatorErrorGetPageNo(void* e) { return M(e)->pageNr; }
FAKE_EXPORT int32_t PdfValidatorErrorGetMessageA(void* e, char* buffer, int32_t size) {
  const std::string& text = M(e)->text;
  const int32_t needed = static_cast<int32_t>(text.size()) + 1;
  // When asked for a size with no buffer, it answers the scripted reportedSize if that is 0 or
  // more, else the text length plus its terminator.
  if (buffer == nullptr) return M(e)->reportedSize >= 0 ? M(e)->reportedSize : needed;
  // Writes no more than it is given; the text is cut (and terminated) to fit.
  if (size <= 0) return needed;
  // With the text "abc", a size of 3 gets "abc" with no terminator, while a size of 10 gets "abc"
  // followed by a terminator. Both calls return 4.
  const size_t n = std::min(text.size(), static_cast<size_t>(size));
  std::memcpy(buffer, text.data(), n);
  if (n < static_cast<size_t>(size)) buffer[n] = '\0';
  Record("PdfValidatorErrorGetMessageA " + Name(e) + " " + std::to_string(size));
  // Returns the full size needed even when the text was cut, so a caller detects truncation by
  // comparing it with size.
  return needed;
}
FAKE_EXPORT void PdfValidatorErrorFreeObject(void* e) {
  Record("PdfValidatorErrorFreeObject " + Name(e));
  fake::Forget(e);
  delete M(e);
}

// Bound, never called by the services.
FAKE_UNUSED(PdfValidatorErrorDupObject)
FAKE_UNUSED(PdfValidatorOpenA)
FAKE_UNUSED(PdfValidatorOpenMemW)
FAKE_UNUSED(PdfValidatorGetErrorCode)
FAKE_UNUSED(PdfValidatorGetStopOnError)
FAKE_UNUSED(PdfValidatorGetReportingLevel)
FAKE_UNUSED(PdfValidatorGetCategories)
FAKE_UNUSED(PdfValidatorGetCategoryTextA)
FAKE_UNUSED(PdfValidatorGetCategoryTextW)
#ifndef FAKE_INCOMPLETE
FAKE_UNUSED(PdfValidatorErrorGetMessageW)
#endif
