// Stand-in of the PDF vendor's parser "libPDFParser.so": the test scripts
// the document (information texts, pages with images and text pieces, dates,
// properties); every call that matters to the report is recorded.
#include <cstring>
#include <fstream>
#include <memory>

#include "fake_pdf_common.h"

using fake::Name;
using fake::Record;

namespace {

// What ExpaImageGetImage returns; it points into Image::stored and is rebuilt on each of those
// calls.
struct Bytes {
  const unsigned char* data;
  int32_t length;
};
// Only y is scripted; Fake_Parser_AddText always sets x to 10.
struct Position {
  float x, y;
};
// Fake_Parser_SetDates fills it bytewise from seven int16 values in this field order.
struct Date {
  int16_t year, month, day, hour, minute, second, utcOffset;
};

struct TextPiece {
  std::u16string units;
  bool isNull = false;  // ExpaTextGetUnicodeString gives NULL
  // When false, ExpaTextGetPosition returns NULL.
  bool hasPosition = true;
  Position position{};
  std::string font;
  float fontSize = 0;
};
struct Page {
  // When false, ExpaDocSetPageNo refuses the page.
  bool selectable = true;
  std::vector<std::string> images;
  std::vector<TextPiece> texts;
};
// infoSet tells a text never set (NULL) from one set empty. A pageCountOverride of -1 takes the
// count from `pages`; any value of 0 or more changes only ExpaDocGetPageCount, not the range
// ExpaDocSetPageNo accepts.
struct Script {
  std::u16string info[6];
  bool infoSet[6] = {};
  std::vector<Page> pages;
  int32_t pageCountOverride = -1;
  Date created{}, modified{};
  int32_t encrypted = 0, major = 1, minor = 4;
};
// One scripted document, read through every Doc object.
Script g_script;

// The objects the parser hands out while it walks the document.
struct Content;
// `bytes` is the scripted image. `stored` is filled only by ExpaImageStoreInMemoryA.
struct Image {
  std::string bytes;
  std::string stored;
  Bytes record{};
};
struct Text {
  const TextPiece* piece;
};
struct Font {
  std::string name;
};
struct GraphicsState {
  Font font;
};
// One per Doc, rebuilt by ExpaPageGetContent. Pointers to its image, text and state keep their
// addresses and then see the new page's values. nextImage and nextText are the cursors.
struct Content {
  const Page* page = nullptr;
  size_t nextImage = 0;
  size_t nextText = 0;
  Image image;
  Text text{};
  GraphicsState state;
};
struct Doc {
  bool open = false;
  // 1-based. It stays 0 until a successful ExpaDocSetPageNo.
  int32_t page = 0;
  Content content;
};

Doc* D(void* d) { return static_cast<Doc*>(d); }

}  // namespace

// Test controls.
FAKE_EXPORT void Fake_Parser_Reset() { g_script = Script{}; }
// Information text 0-5 (title, author, creator, producer, subject, keywords)
// as UTF-16 code units (count of them), or NULL.
FAKE_EXPORT void Fake_Parser_SetInfo(int32_t index, const char16_t* units, int32_t count) {
  // Index 0 to 5 as listed above; a null `units` marks the text as unset, so the getter gives
  // NULL.
  g_script.infoSet[index] = units != nullptr;
  g_script.info[index] = units != nullptr ? std::u16string(units, static_cast<size_t>(count))
                                          : std::u16string();
}
FAKE_EXPORT void Fake_Parser_SetPages(int32_t count) {
  // Replaces every page with an empty, selectable one.
  g_script.pages.assign(static_cast<size_t>(count), Page{});
}
FAKE_EXPORT void Fake_Parser_SetPageCount(int32_t count) { g_script.pageCountOverride = count; }
FAKE_EXPORT void Fake_Parser_SkipPage(int32_t page) {
  // Page numbers here are 1-based, as in ExpaDocSetPageNo.
  g_script.pages[static_cast<size_t>(page - 1)].selectable = false;
}
FAKE_EXPORT void Fake_Parser_AddImage(int32_t page, const char* bytes, int32_t length) {
  g_script.pages[static_cast<size_t>(page - 1)].images.emplace_back(bytes,
                                                                    static_cast<size_t>(length));
}
// A text piece; units NULL gives a piece whose text is NULL, hasPosition 0
// one without position.
FAKE_EXPORT void Fake_Parser_AddText(int32_t page, const char16_t* units, int32_t count,
                                     int32_t hasPosition, float y, const char* font,
                                     float fontSize) {
  TextPiece piece;
  piece.isNull = units == nullptr;
  if (units != nullptr) piece.units.assign(units, static_cast<size_t>(count));
  piece.hasPosition = hasPosition != 0;
  piece.position = {10.0f, y};
  piece.font = font != nullptr ? font : "";
  piece.fontSize = fontSize;
  g_script.pages[static_cast<size_t>(page - 1)].texts.push_back(piece);
}
FAKE_EXPORT void Fake_Parser_SetDates(const int16_t* created, const int16_t* modified) {
  // Each pointer must hold seven int16 values in Date's field order.
  std::memcpy(&g_script.created, created, sizeof(Date));
  std::memcpy(&g_script.modified, modified, sizeof(Date));
}
FAKE_EXPORT void Fake_Parser_SetProperties(int32_t encrypted, int32_t major, int32_t minor) {
  g_script.encrypted = encrypted;
  g_script.major = major;
  g_script.minor = minor;
}

FAKE_EXPORT void ExpaInitialize() { Record("ExpaInitialize"); }
FAKE_EXPORT void ExpaUnInitialize() { Record("ExpaUnInitialize"); }
FAKE_EXPORT void* ExpaDocCreateObject() {
  // A scripted failure returns before allocating, so no name is used up and nothing is recorded.
  if (fake::Fails("ExpaDocCreateObject")) return nullptr;
  auto* d = new Doc;
  // Names run doc1, doc2, ... until Fake_ResetNames.
  fake::Named(d, "doc");
  Record("ExpaDocCreateObject -> " + Name(d));
  return d;
}
FAKE_EXPORT void ExpaDocDestroyObject(void* d) {
  Record("ExpaDocDestroyObject " + Name(d));
  // Forgotten before the delete, as a later object may reuse the address.
  fake::Forget(d);
  delete D(d);
}
FAKE_EXPORT int32_t ExpaDocOpenW(void* d, const char16_t* path, const char16_t* password) {
  // The path is reduced to ASCII and the password to "null" or "pw". The call is recorded before
  // the failure check, so a failed open is recorded too.
  Record("ExpaDocOpenW " + Name(d) + " " + fake::Utf16ToAscii(path) +
         (password == nullptr ? " null" : " pw"));
  if (fake::Fails("ExpaDocOpenW")) return 0;
  D(d)->open = true;
  return 1;
}
FAKE_EXPORT int32_t ExpaDocOpenMemA(void* d, const void* bytes, int32_t length,
                                    const char* password) {
  // The whole memory buffer is recorded as text between quotes.
  Record("ExpaDocOpenMemA " + Name(d) + " '" +
         std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)) + "'" +
         (password == nullptr ? " null" : " pw"));
  if (fake::Fails("ExpaDocOpenMemA")) return 0;
  D(d)->open = true;
  return 1;
}
FAKE_EXPORT void ExpaDocClose(void* d) {
  Record("ExpaDocClose " + Name(d));
  D(d)->open = false;
}

namespace {
const char16_t* Info(void* d, int index) {
  // NULL when the document is not open or the text is unset. The pointer is into g_script and
  // stays valid until the next SetInfo or Reset.
  if (!D(d)->open || !g_script.infoSet[index]) return nullptr;
  return g_script.info[index].c_str();
}
}  // namespace
FAKE_EXPORT const char16_t* ExpaDocGetTitleW(void* d) { return Info(d, 0); }
FAKE_EXPORT const char16_t* ExpaDocGetAuthorW(void* d) { return Info(d, 1); }
FAKE_EXPORT const char16_t* ExpaDocGetCreatorW(void* d) { return Info(d, 2); }
FAKE_EXPORT const char16_t* ExpaDocGetProducerW(void* d) { return Info(d, 3); }
FAKE_EXPORT const char16_t* ExpaDocGetSubjectW(void* d) { return Info(d, 4); }
FAKE_EXPORT const char16_t* ExpaDocGetKeywordsW(void* d) { return Info(d, 5); }
FAKE_EXPORT int32_t ExpaDocGetPageCount(void*) {
  // Ignores the document; only the script decides.
  return g_script.pageCountOverride >= 0 ? g_script.pageCountOverride
                                         : static_cast<int32_t>(g_script.pages.size());
}
FAKE_EXPORT int32_t ExpaDocIsEncrypted(void*) { return g_script.encrypted; }
FAKE_EXPORT int32_t ExpaDocGetMajorVersion(void*) { return g_script.major; }
FAKE_EXPORT int32_t ExpaDocGetMinorVersion(void*) { return g_script.minor; }
FAKE_EXPORT Date ExpaDocGetCreationDate(void*) { return g_script.created; }
FAKE_EXPORT Date ExpaDocGetModDate(void*) { return g_script.modified; }

FAKE_EXPORT int32_t ExpaDocSetPageNo(void* d, int32_t page) {
  Record("ExpaDocSetPageNo " + Name(d) + " " + std::to_string(page));
  // Rejects 0, negatives, pages past the list and unselectable pages. On failure the Doc keeps its
  // earlier page.
  if (page < 1 || static_cast<size_t>(page) > g_script.pages.size() ||
      !g_script.pages[static_cast<size_t>(page - 1)].selectable) {
    return 0;
  }
  D(d)->page = page;
  return 1;
}
// The page object is the Doc itself.
FAKE_EXPORT void* ExpaDocGetPage(void* d) { return d; }
FAKE_EXPORT void* ExpaPageGetContent(void* pageObject) {
  Doc& doc = *D(pageObject);
  // Restarts both cursors. It needs a page set by a successful ExpaDocSetPageNo.
  doc.content = Content{};
  doc.content.page = &g_script.pages[static_cast<size_t>(doc.page - 1)];
  return &doc.content;
}
FAKE_EXPORT int32_t ExpaContentGetNextImage(void* c) {
  auto& content = *static_cast<Content*>(c);
  if (content.nextImage >= content.page->images.size()) return 0;
  // Copies the next image into the single Image slot and clears `stored`, so each image needs its
  // own ExpaImageStoreInMemoryA.
  content.image = Image{content.page->images[content.nextImage++], {}, {}};
  return 1;
}
FAKE_EXPORT void* ExpaContentGetImage(void* c) { return &static_cast<Content*>(c)->image; }
FAKE_EXPORT int32_t ExpaImageStoreInMemoryA(void* i, const char* type, int32_t flags) {
  Record(std::string("ExpaImageStoreInMemoryA ") + type + " " + std::to_string(flags));
  auto& image = *static_cast<Image*>(i);
  // Type and flags are only recorded; the stored bytes are the scripted ones.
  image.stored = image.bytes;
  return 1;
}
FAKE_EXPORT const Bytes* ExpaImageGetImage(void* i) {
  auto& image = *static_cast<Image*>(i);
  // NULL until stored, and also for a stored empty image.
  if (image.stored.empty()) return nullptr;
  image.record = {reinterpret_cast<const unsigned char*>(image.stored.data()),
                  static_cast<int32_t>(image.stored.size())};
  return &image.record;
}
FAKE_EXPORT void ExpaContentResetContent(void* c, int32_t value) {
  Record("ExpaContentResetContent " + std::to_string(value));
  // Rewinds only the text cursor; images are not rewound.
  static_cast<Content*>(c)->nextText = 0;
}
FAKE_EXPORT void ExpaContentSetBreakWords(void*, int32_t value) {
  // Recorded only; it has no effect on the pieces returned.
  Record("ExpaContentSetBreakWords " + std::to_string(value));
}
FAKE_EXPORT void* ExpaContentGetNextText(void* c) {
  auto& content = *static_cast<Content*>(c);
  if (content.nextText >= content.page->texts.size()) return nullptr;
  content.text.piece = &content.page->texts[content.nextText++];
  // The font name goes into the graphics state, so ExpaContentGetGraphicsState, ExpaGSGetFont and
  // ExpaFontGetBaseName give the current piece's font.
  content.state.font.name = content.text.piece->font;
  return &content.text;
}
namespace {
const TextPiece& P(void* t) { return *static_cast<Text*>(t)->piece; }
}  // namespace
FAKE_EXPORT int32_t ExpaTextGetStringLength(void* t) {
  // A NULL piece still reports length 1.
  return P(t).isNull ? 1 : static_cast<int32_t>(P(t).units.size());
}
FAKE_EXPORT const Position* ExpaTextGetPosition(void* t) {
  return P(t).hasPosition ? &P(t).position : nullptr;
}
FAKE_EXPORT float ExpaTextGetFontSize(void* t) { return P(t).fontSize; }
FAKE_EXPORT const char16_t* ExpaTextGetUnicodeString(void* t) {
  return P(t).isNull ? nullptr : P(t).units.c_str();
}
FAKE_EXPORT void* ExpaContentGetGraphicsState(void* c) { return &static_cast<Content*>(c)->state; }
FAKE_EXPORT void* ExpaGSGetFont(void* s) { return &static_cast<GraphicsState*>(s)->font; }
FAKE_EXPORT const char* ExpaFontGetBaseName(void* f) {
  // Points into the graphics state; it changes with the next ExpaContentGetNextText.
  return static_cast<Font*>(f)->name.c_str();
}

// Bound, never called by the services.
FAKE_UNUSED(ExpaDocGetLastError)
FAKE_UNUSED(ExpaDocOpenA)
FAKE_UNUSED(ExpaDocOpenMemW)
FAKE_UNUSED(ExpaDocIsLinearized)
FAKE_UNUSED(ExpaDocGetTitleA)
FAKE_UNUSED(ExpaDocGetAuthorA)
FAKE_UNUSED(ExpaDocGetCreatorA)
FAKE_UNUSED(ExpaDocGetProducerA)
FAKE_UNUSED(ExpaDocGetSubjectA)
FAKE_UNUSED(ExpaDocGetKeywordsA)
FAKE_UNUSED(ExpaDocGetFirstFontResource)
FAKE_UNUSED(ExpaDocGetNextFontResource)
FAKE_UNUSED(ExpaDocGetFirstImageResource)
FAKE_UNUSED(ExpaDocGetNextImageResource)
FAKE_UNUSED(ExpaTextGetWidth)
FAKE_UNUSED(ExpaTextGetRotation)
FAKE_UNUSED(ExpaTextGetBoundingBox)
FAKE_UNUSED(ExpaTextGetTextMatrix)
