// Stand-in of the PDF vendor's signing library "libPdfSecureAPI.so". A
// document is any byte text; a signature added to it is appended as a line
// "%KROSIG <name> <reason> <location> <value>" (each field in hex) followed by
// "%%EOF", so a document signed here can be opened again and its signatures
// validated. Signing and validating call the registered signature handler
// back as the vendor does; every call is recorded.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "fake_pdf_common.h"

using fake::Name;
using fake::Record;

namespace {

// The vendor's records, laid out as the services read them.
struct SavedBytes {
  // Points into the owning Document's saved string. PdfSecureGetPdf refreshes it on each call, and
  // it stays meaningful only until the next PdfSecureSaveInMemoryA or the document's destruction.
  const unsigned char* data;
  int32_t length;
};
// Filled by PdfSecureValidateSignature: text0 is the name, text1 the reason or null, text2 the
// location in UTF-16, text5 the filter text, and data6 with length6 the signature value. The
// reserved words stay zero because the record is value-initialized.
struct SignatureInfo {
  const char* text0;
  const char* text1;
  const char16_t* text2;
  intptr_t reserved3[4];
  const char* text5;
  intptr_t reserved8[3];
  const unsigned char* data6;
  int32_t length6;
};
using ReadFn = int32_t (*)(intptr_t context, unsigned char* buffer, int32_t size);
// The handler calls read with context as its first argument. Here context is a StreamState over
// the signed bytes, and read is ReadStream, or null when that fault is scripted.
struct ByteRangeStream {
  intptr_t reserved;
  ReadFn read;
  intptr_t context;
};
using DescribeFn = int32_t (*)(const char** texts);
using ForwardFn = int32_t (*)(intptr_t a, intptr_t b);
using CollectFn = int32_t (*)(const SignatureInfo* info, const ByteRangeStream* stream);
// Registered by the host and kept by pointer, not copied. describe is called once per signing,
// forward carries the SignRequest, and collect receives each signature being validated.
struct HandlerTable {
  DescribeFn describe;
  ForwardFn forward;
  CollectFn collect;
  void* unused;
};

// What the host's SignCallback receives as its first word: the bytes to sign
// and room for the signature value.
struct SignRequest {
  // data and length cover the document text before the new signature line is appended. The
  // callback writes up to 256 bytes into value and sets valueLength.
  const unsigned char* data;
  int32_t length;
  unsigned char value[256];
  int32_t valueLength;
};

// Serves both as a signature the host builds through the setters and as one parsed from a
// document's text. The offsets and the revision are set only by ParseSignatures.
struct Signature {
  // Handed back to the host as forward's second argument when this signature is added.
  int32_t userData = 0;
  int32_t revision = 0;  // 1 for the document's first signature
  std::string name, reason, location, value;
  size_t revisionEnd = 0;  // end of the revision the signature closes
  // The signed bytes end just before the marker's newline, so they equal the text the host was
  // asked to sign.
  size_t signedEnd = 0;    // the signed bytes are [0, signedEnd)
};

// bytes is the live text, grown by each added signature. saved is the snapshot taken by
// PdfSecureSaveInMemoryA. signatures is rebuilt only when a text is opened, so a signature just
// added is not listed until those bytes are opened again.
struct Document {
  std::string bytes;
  bool open = false;
  std::string saved;
  SavedBytes savedRecord{};
  std::vector<std::unique_ptr<Signature>> signatures;
};

// Set by PdfRegisterSignatureHandler and cleared by PdfSecureUnInitialize. While it is null,
// adding and validating signatures return 0.
HandlerTable* g_handler = nullptr;
// Scripted faults of the validation callback.
bool g_streamWithoutReader = false;
// 0 lets reads behave normally. Any other value is returned by every read, and no bytes are
// copied.
int32_t g_forcedReadResult = 0;
bool g_loneSurrogate = false;

// Lowercase digits, high nibble first: "Ab" gives "4162". An empty text becomes "-", so a field is
// never empty and the space-separated line always keeps its four fields.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out = s.empty() ? "-" : "";
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Accepts either letter case and returns -1 for any other character, which makes Unhex reject the
// field.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False for a field that is not hex: the line is then no signature.
bool Unhex(const std::string& s, std::string* out) {
  // The dash is the empty field that Hex writes. An odd length cannot hold whole bytes.
  out->clear();
  if (s == "-") return true;
  if (s.size() % 2 != 0) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    const int high = HexDigit(s[i]);
    const int low = HexDigit(s[i + 1]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high * 16 + low);
  }
  return true;
}

// The leading newline puts the signature line after the signed bytes. kEof then closes the
// revision, including its final newline.
const std::string kMarker = "\n%KROSIG ";
const std::string kEof = "\n%%EOF\n";

// Rebuilds the list by scanning every marker in order. A marker with no kEof after it ends the
// scan, because no later marker could have one either.
void ParseSignatures(Document& doc) {
  doc.signatures.clear();
  for (size_t at = doc.bytes.find(kMarker); at != std::string::npos;
       at = doc.bytes.find(kMarker, at + 1)) {
    const size_t lineEnd = doc.bytes.find(kEof, at + kMarker.size());
    if (lineEnd == std::string::npos) break;
    std::string fields[4];
    size_t p = at + kMarker.size();
    // Each field runs to the next space or to the line end, whichever comes first, so the fourth
    // field stops at lineEnd.
    for (std::string& f : fields) {
      const size_t end = std::min(doc.bytes.find(' ', p), lineEnd);
      f = doc.bytes.substr(p, end - p);
      p = end + 1;
    }
    auto sig = std::make_unique<Signature>();
    if (!Unhex(fields[0], &sig->name) || !Unhex(fields[1], &sig->reason) ||
        !Unhex(fields[2], &sig->location) || !Unhex(fields[3], &sig->value)) {
      // A line whose fields do not decode is skipped and takes no revision number, so revisions
      // count decoded signatures only.
      continue;
    }
    // at is the marker's newline. Signing "abc" appends the line at offset 3, so parsing gives
    // signedEnd 3, exactly the 3 bytes the host signed.
    sig->signedEnd = at;
    // revisionEnd takes in the closing kEof with its newline, so a revision is a complete text
    // that can be opened again.
    sig->revisionEnd = lineEnd + kEof.size();
    sig->revision = static_cast<int32_t>(doc.signatures.size()) + 1;
    fake::Named(sig.get(), "docsig");
    doc.signatures.push_back(std::move(sig));
  }
}

struct StreamState {
  std::string bytes;
  size_t at = 0;
};

// Serves the signed bytes in order. For 10 bytes and a size of 4, the reads return 4, 4, 2 and
// then 0 at the end. A scripted nonzero result is returned before any bytes move.
int32_t ReadStream(intptr_t context, unsigned char* buffer, int32_t size) {
  auto* state = reinterpret_cast<StreamState*>(context);
  if (g_forcedReadResult != 0) return g_forcedReadResult;
  const size_t n = std::min(static_cast<size_t>(size), state->bytes.size() - state->at);
  std::memcpy(buffer, state->bytes.data() + state->at, n);
  state->at += n;
  Record("read " + std::to_string(size) + " -> " + std::to_string(n));
  return static_cast<int32_t>(n);
}

Document* Doc(void* d) { return static_cast<Document*>(d); }
Signature* Sig(void* s) { return static_cast<Signature*>(s); }

}  // namespace

// Test controls.
FAKE_EXPORT void Fake_Secure_Script(int32_t streamWithoutReader, int32_t forcedReadResult,
                                    int32_t loneSurrogate) {
  // Nonzero means on. The settings hold for every later validation until the next call.
  g_streamWithoutReader = streamWithoutReader != 0;
  g_forcedReadResult = forcedReadResult;
  g_loneSurrogate = loneSurrogate != 0;
}
// The handler table the services registered, or NULL.
FAKE_EXPORT void* Fake_Secure_Handler() { return g_handler; }

FAKE_EXPORT void PdfSecureInitialize() { Record("PdfSecureInitialize"); }
FAKE_EXPORT void PdfSecureUnInitialize() {
  Record("PdfSecureUnInitialize");
  // Forgetting the table makes later signing and validating return 0 until a handler is registered
  // again.
  g_handler = nullptr;
}
FAKE_EXPORT int32_t PdfRegisterSignatureHandler(HandlerTable* table) {
  Record("PdfRegisterSignatureHandler");
  // A scripted failure returns before the assignment, so any table registered earlier stays in
  // place.
  if (fake::Fails("PdfRegisterSignatureHandler")) return 0;
  g_handler = table;
  return 1;
}

FAKE_EXPORT void* PdfSecureCreateObject() {
  if (fake::Fails("PdfSecureCreateObject")) {
    Record("PdfSecureCreateObject -> null");
    return nullptr;
  }
  auto* doc = new Document;
  fake::Named(doc, "doc");
  Record("PdfSecureCreateObject -> " + Name(doc));
  return doc;
}
FAKE_EXPORT void PdfSecureDestroyObject(void* d) {
  Record("PdfSecureDestroyObject " + Name(d));
  if (d == nullptr) return;
  // Signatures parsed from the text are owned by the document and are deleted with it, so their
  // recorded names are forgotten first.
  for (auto& s : Doc(d)->signatures) fake::Forget(s.get());
  fake::Forget(d);
  delete Doc(d);
}
FAKE_EXPORT int32_t PdfSecureOpenMemA(void* d, const void* bytes, int32_t length,
                                      const char* password) {
  Record("PdfSecureOpenMemA " + Name(d) + " " + std::to_string(length) + " '" +
         (password != nullptr ? password : "null") + "'");
  // A null handle or a scripted failure returns before the assignment, so the document keeps its
  // earlier text and signatures.
  if (d == nullptr || fake::Fails("PdfSecureOpenMemA")) return 0;
  // Opening replaces the whole text and then reparses its signatures.
  Doc(d)->bytes.assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
  Doc(d)->open = true;
  ParseSignatures(*Doc(d));
  return 1;
}
FAKE_EXPORT int32_t PdfSecureOpenW(void* d, const char16_t* path, const char16_t* password) {
  const std::string p = fake::Utf16ToAscii(path);
  Record("PdfSecureOpenW " + Name(d) + " " + p + (password == nullptr ? " null" : " pw"));
  if (d == nullptr || fake::Fails("PdfSecureOpenW")) return 0;
  // A folder or another file that cannot be read fails the open; nothing
  // may throw out of the library.
  std::error_code error;
  // This overload reports errors through error instead of throwing, and anything that is not a
  // regular file fails the open.
  if (!std::filesystem::is_regular_file(p, error)) return 0;
  try {
    std::ifstream in(p, std::ios::binary);
    if (!in) return 0;
    Doc(d)->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return 0;
  }
  Doc(d)->open = true;
  ParseSignatures(*Doc(d));
  return 1;
}
FAKE_EXPORT int32_t PdfSecureClose(void* d) {
  Record("PdfSecureClose " + Name(d));
  // Closing only clears the flag. The text and its parsed signatures stay readable, and a second
  // close returns 0.
  if (d == nullptr || !Doc(d)->open || fake::Fails("PdfSecureClose")) return 0;
  Doc(d)->open = false;
  return 1;
}

FAKE_EXPORT void* PdfSignatureCreateObject() {
  if (fake::Fails("PdfSignatureCreateObject")) {
    Record("PdfSignatureCreateObject -> null");
    return nullptr;
  }
  auto* sig = new Signature;
  fake::Named(sig, "sig");
  Record("PdfSignatureCreateObject -> " + Name(sig));
  return sig;
}
FAKE_EXPORT void PdfSignatureDestroyObject(void* s) {
  Record("PdfSignatureDestroyObject " + Name(s));
  fake::Forget(s);
  // Meant for objects from PdfSignatureCreateObject. Parsed signatures belong to their document's
  // list.
  delete Sig(s);
}
FAKE_EXPORT void PdfSignatureSetUserData(void* s, int32_t value) {
  Record("PdfSignatureSetUserData " + Name(s) + " " + std::to_string(value));
  Sig(s)->userData = value;
}
FAKE_EXPORT void PdfSignatureSetFont1Mem(void* s, const void* bytes, int32_t length) {
  Record("PdfSignatureSetFont1Mem " + Name(s) + " '" +
         std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)) + "'");
}
FAKE_EXPORT void PdfSignatureSetNameA(void* s, const char* text) {
  // The name is recorded hex-encoded, so an empty name appears as "-".
  Record("PdfSignatureSetNameA " + Name(s) + " " + Hex(text));
  Sig(s)->name = text;
}
FAKE_EXPORT void PdfSignatureSetReasonA(void* s, const char* text) {
  Record("PdfSignatureSetReasonA " + Name(s) + " '" + text + "'");
  Sig(s)->reason = text;
}
FAKE_EXPORT void PdfSignatureSetLocationA(void* s, const char* text) {
  Record("PdfSignatureSetLocationA " + Name(s) + " '" + text + "'");
  Sig(s)->location = text;
}
FAKE_EXPORT void PdfSignatureSetImageFileNameA(void* s, const char* text) {
  Record("PdfSignatureSetImageFileNameA " + Name(s) + " '" + text + "'");
}
FAKE_EXPORT void PdfSignatureSetFillColor(void* s, int32_t value) {
  Record("PdfSignatureSetFillColor " + Name(s) + " " + std::to_string(value));
}
FAKE_EXPORT void PdfSignatureSetStrokeColor(void* s, int32_t value) {
  Record("PdfSignatureSetStrokeColor " + Name(s) + " " + std::to_string(value));
}
FAKE_EXPORT void PdfSignatureSetPageNo(void* s, int32_t value) {
  Record("PdfSignatureSetPageNo " + Name(s) + " " + std::to_string(value));
}
FAKE_EXPORT void PdfSignatureSetRect(void* s, const float* rect) {
  char text[128];
  std::snprintf(text, sizeof text, " %g %g %g %g", static_cast<double>(rect[0]),
                static_cast<double>(rect[1]), static_cast<double>(rect[2]),
                static_cast<double>(rect[3]));
  Record("PdfSignatureSetRect " + Name(s) + text);
}

// Signs: the handler describes the format, the host's callback makes the
// value, and the signature line closes a new revision.
FAKE_EXPORT int32_t PdfSecureAddSignature(void* d, void* s) {
  Record("PdfSecureAddSignature " + Name(d) + " " + Name(s));
  // Needs both handles and a registered handler. A scripted failure also returns 0 before any
  // callback runs.
  if (d == nullptr || s == nullptr || g_handler == nullptr || fake::Fails("PdfSecureAddSignature")) {
    return 0;
  }
  const char* texts[2] = {nullptr, nullptr};
  // The size and the two texts are only recorded and do not affect the signature line.
  const int32_t size = g_handler->describe(texts);
  Record(std::string("describe -> ") + std::to_string(size) + " " +
         (texts[0] != nullptr ? texts[0] : "null") + " " + (texts[1] != nullptr ? texts[1] : "null"));
  Document& doc = *Doc(d);
  // The request covers the whole current text, including lines added by earlier signings, so each
  // new signature covers all earlier revisions.
  SignRequest request{reinterpret_cast<const unsigned char*>(doc.bytes.data()),
                      static_cast<int32_t>(doc.bytes.size()), {}, 0};
  const int32_t forwarded =
      g_handler->forward(reinterpret_cast<intptr_t>(&request), Sig(s)->userData);
  Record("forwardSignRequest -> " + std::to_string(forwarded));
  // The length is kept within the value buffer: -5 gives 0 bytes and 300 gives 256.
  const std::string value(reinterpret_cast<const char*>(request.value),
                          static_cast<size_t>(std::clamp(request.valueLength, 0, 256)));
  // Appends the line without reparsing, so the document's signature list stays unchanged until the
  // bytes are opened again.
  doc.bytes += kMarker + Hex(Sig(s)->name) + " " + Hex(Sig(s)->reason) + " " +
               Hex(Sig(s)->location) + " " + Hex(value) + kEof;
  return 1;
}
FAKE_EXPORT int32_t PdfSecureSaveInMemoryA(void* d, const char* a, const char* b, int32_t c,
                                           int32_t e, const char* f, const char* g) {
  Record("PdfSecureSaveInMemoryA " + Name(d) + (a ? " a" : " null") + (b ? " b" : " null") +
         " " + std::to_string(c) + " " + std::to_string(e) + (f ? " f" : " null") +
         (g ? " g" : " null"));
  // Unlike the other calls, this one returns 0 for success and -1 for failure. The arguments after
  // d are only recorded.
  if (d == nullptr || fake::Fails("PdfSecureSaveInMemoryA")) return -1;
  // The snapshot is a copy, so signing after a save does not change what PdfSecureGetPdf returns.
  Doc(d)->saved = Doc(d)->bytes;
  return 0;
}
FAKE_EXPORT const SavedBytes* PdfSecureGetPdf(void* d) {
  Record("PdfSecureGetPdf " + Name(d));
  if (d == nullptr || fake::Fails("PdfSecureGetPdf")) return nullptr;
  Document& doc = *Doc(d);
  doc.savedRecord = {reinterpret_cast<const unsigned char*>(doc.saved.data()),
                     static_cast<int32_t>(doc.saved.size())};
  return &doc.savedRecord;
}

FAKE_EXPORT int32_t PdfSecureGetSignatureCount(void* d) {
  Record("PdfSecureGetSignatureCount " + Name(d));
  return d != nullptr ? static_cast<int32_t>(Doc(d)->signatures.size()) : 0;
}
FAKE_EXPORT void* PdfSecureGetSignature(void* d, int32_t index) {
  Record("PdfSecureGetSignature " + Name(d) + " " + std::to_string(index));
  // Negative or past-the-end indexes give null.
  if (d == nullptr || index < 0 || static_cast<size_t>(index) >= Doc(d)->signatures.size()) {
    return nullptr;
  }
  // The document keeps ownership. The pointer dies at the next open, which clears and rebuilds the
  // list.
  return Doc(d)->signatures[static_cast<size_t>(index)].get();
}
FAKE_EXPORT int32_t PdfSignatureGetRevision(void* s) {
  Record("PdfSignatureGetRevision " + Name(s));
  return s != nullptr ? Sig(s)->revision : 0;
}
// Revision n: the bytes up to the end of the n-th signature's line.
FAKE_EXPORT int32_t PdfSecureGetRevision(void* d, int32_t revision, unsigned char* buffer,
                                         int32_t size) {
  Record("PdfSecureGetRevision " + Name(d) + " " + std::to_string(revision) +
         (buffer != nullptr ? " buffer " : " null ") + std::to_string(size));
  if (d == nullptr) return 0;
  // Looks for the signature with this revision number. A number that no signature carries yields
  // 0.
  for (auto& sig : Doc(d)->signatures) {
    if (sig->revision != revision) continue;
    const int32_t length = static_cast<int32_t>(sig->revisionEnd);
    // Without a buffer, it returns the size to allocate. Otherwise it copies at most size bytes
    // from the start: with a revisionEnd of 40 and a size of 16, it copies and returns 16.
    if (buffer == nullptr) return length;
    std::memcpy(buffer, Doc(d)->bytes.data(), static_cast<size_t>(std::min(size, length)));
    return std::min(size, length);
  }
  return 0;
}
// Validation hands the signature's data to the registered handler.
FAKE_EXPORT int32_t PdfSecureValidateSignature(void* d, void* s) {
  Record("PdfSecureValidateSignature " + Name(d) + " " + Name(s));
  // Without both handles and a registered handler, no callback is made.
  if (d == nullptr || s == nullptr || g_handler == nullptr) return 0;
  const Signature& sig = *Sig(s);
  std::u16string location = fake::Utf8ToUtf16(sig.location);
  // Scripted fault: appends an unpaired high surrogate, so the handler receives text that is not
  // valid UTF-16.
  if (g_loneSurrogate) location += u'\xD800';
  const std::string filter = "adbe.pkcs7.detached";
  SignatureInfo info{};
  info.text0 = sig.name.c_str();
  // An empty reason is passed as null rather than as an empty text.
  info.text1 = sig.reason.empty() ? nullptr : sig.reason.c_str();
  // Every pointer in info refers to sig or to locals of this call, so they are valid only while
  // collect runs.
  info.text2 = location.c_str();
  info.text5 = filter.c_str();
  info.data6 = reinterpret_cast<const unsigned char*>(sig.value.data());
  info.length6 = static_cast<int32_t>(sig.value.size());
  // The stream serves a copy of the bytes before the signature line, the same bytes that were
  // signed.
  StreamState state{Doc(d)->bytes.substr(0, sig.signedEnd), 0};
  ByteRangeStream stream{0, g_streamWithoutReader ? nullptr : &ReadStream,
                         reinterpret_cast<intptr_t>(&state)};
  const int32_t collected = g_handler->collect(&info, &stream);
  Record("collect -> " + std::to_string(collected));
  // Reports success whatever collect returns. Its result is only recorded.
  return 1;
}

// Bound, never called by the services.
FAKE_UNUSED(PdfSecureAddPreparedSignature)
FAKE_UNUSED(PdfSecureAddSignatureField)
FAKE_UNUSED(PdfSecureGetErrorCode)
FAKE_UNUSED(PdfSecureGetRevisionCount)
FAKE_UNUSED(PdfSecureOpenA)
FAKE_UNUSED(PdfSecureSaveAsA)
FAKE_UNUSED(PdfSecureSaveAsW)
FAKE_UNUSED(PdfSecureSaveInMemoryW)
FAKE_UNUSED(PdfSecureSignPreparedSignature)
FAKE_UNUSED(PdfSignatureDupObject)
FAKE_UNUSED(PdfSignatureFreeObject)
FAKE_UNUSED(PdfSignatureGetDateA)
FAKE_UNUSED(PdfSignatureGetDateW)
FAKE_UNUSED(PdfSignatureGetDocumentHasBeenModified)
FAKE_UNUSED(PdfSignatureGetFieldNameA)
FAKE_UNUSED(PdfSignatureGetFieldNameW)
FAKE_UNUSED(PdfSignatureGetFillColor)
FAKE_UNUSED(PdfSignatureGetFontName1A)
FAKE_UNUSED(PdfSignatureGetFontName1W)
FAKE_UNUSED(PdfSignatureGetFontName2A)
FAKE_UNUSED(PdfSignatureGetFontName2W)
FAKE_UNUSED(PdfSignatureGetFontSize1)
FAKE_UNUSED(PdfSignatureGetFontSize2)
FAKE_UNUSED(PdfSignatureGetHasSignature)
FAKE_UNUSED(PdfSignatureGetImageFileNameA)
FAKE_UNUSED(PdfSignatureGetImageFileNameW)
FAKE_UNUSED(PdfSignatureGetLineWidth)
FAKE_UNUSED(PdfSignatureGetLocationA)
FAKE_UNUSED(PdfSignatureGetLocationW)
FAKE_UNUSED(PdfSignatureGetNameA)
FAKE_UNUSED(PdfSignatureGetNameW)
FAKE_UNUSED(PdfSignatureGetPageNo)
FAKE_UNUSED(PdfSignatureGetReasonA)
FAKE_UNUSED(PdfSignatureGetReasonW)
FAKE_UNUSED(PdfSignatureGetRect)
FAKE_UNUSED(PdfSignatureGetStrokeColor)
FAKE_UNUSED(PdfSignatureGetText1A)
FAKE_UNUSED(PdfSignatureGetText1W)
FAKE_UNUSED(PdfSignatureGetText2A)
FAKE_UNUSED(PdfSignatureGetText2W)
FAKE_UNUSED(PdfSignatureGetUserData)
FAKE_UNUSED(PdfSignatureSetDateA)
FAKE_UNUSED(PdfSignatureSetDateW)
FAKE_UNUSED(PdfSignatureSetFieldNameA)
FAKE_UNUSED(PdfSignatureSetFieldNameW)
FAKE_UNUSED(PdfSignatureSetFont2Mem)
FAKE_UNUSED(PdfSignatureSetFontName1A)
FAKE_UNUSED(PdfSignatureSetFontName1W)
FAKE_UNUSED(PdfSignatureSetFontName2A)
FAKE_UNUSED(PdfSignatureSetFontName2W)
FAKE_UNUSED(PdfSignatureSetFontSize1)
FAKE_UNUSED(PdfSignatureSetFontSize2)
FAKE_UNUSED(PdfSignatureSetImageFileNameW)
FAKE_UNUSED(PdfSignatureSetLineWidth)
FAKE_UNUSED(PdfSignatureSetLocationW)
FAKE_UNUSED(PdfSignatureSetNameW)
FAKE_UNUSED(PdfSignatureSetReasonW)
FAKE_UNUSED(PdfSignatureSetText1A)
FAKE_UNUSED(PdfSignatureSetText1W)
FAKE_UNUSED(PdfSignatureSetText2A)
FAKE_UNUSED(PdfSignatureSetText2W)
