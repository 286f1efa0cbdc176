#include "modules/pkix/names/name_export.h"

#include <cstdint>
#include <cstdlib>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/export/export_alloc.h"
#include "kernel/export/export_buffers.h"
#include "kernel/asn1/utf8.h"

namespace x509 {
namespace {

// A malloc'd array of `count` TextTuples, each with `width` NULL strings.
// NULL when an allocation fails (nothing is left allocated then).
TextTuple* AllocateTuples(size_t count, int32_t width) {
  auto* tuples =
      static_cast<TextTuple*>(Krnl::ExportMalloc((count == 0 ? 1 : count) * sizeof(TextTuple)));
  if (tuples == nullptr) return nullptr;
  for (size_t i = 0; i < count; ++i) tuples[i] = TextTuple{0, nullptr};
  for (size_t i = 0; i < count; ++i) {
    auto* strings = static_cast<char**>(Krnl::ExportMalloc(width * sizeof(char*)));
    if (strings == nullptr) {
      FreeTextTuples(tuples, static_cast<int>(i));
      return nullptr;
    }
    for (int32_t k = 0; k < width; ++k) strings[k] = nullptr;
    tuples[i] = TextTuple{width, strings};
  }
  return tuples;
}

// strings[k] := a NUL-terminated copy of `text`; an empty text leaves NULL.
bool CopyText(const std::string& text, char** slot) {
  if (text.empty()) return true;
  return Krnl::ExportCString(text, slot) == KRO_OK;
}

// UTF-16BE (BMPString, unitSize 2) or UTF-32BE (UniversalString, 4) as UTF-8;
// lone surrogates, values above U+10FFFF and a cut last unit become U+FFFD.
std::string WideToUtf8(const std::string& content, size_t unitSize) {
  std::string out;
  out.reserve(content.size());
  uint32_t cp = 0;
  size_t i = 0;
  while (const size_t n = Krnl::DecodeWideAt(content, i, unitSize, cp)) {
    Krnl::AppendUtf8(out, cp);
    i += n;
  }
  return out;
}

// Values read as text: the character-string types and the IA5 GeneralName
// forms rfc822Name [1], dNSName [2] and uniformResourceIdentifier [6]. A zero
// octet in one of them would cut the text short in a C string.
bool IsTextTag(unsigned tag) {
  return tag == asn1::kTagUtf8String || (tag >= 0x12 && tag <= 0x16) ||
         (tag >= 0x19 && tag <= 0x1E) || tag == 0x81 || tag == 0x82 || tag == 0x86;
}

// The text a list entry hands out: BMPString and UniversalString values as
// UTF-8 (they hold 00 octets by design), every other value as its content
// octets as encoded. False when a text value would hold a zero octet; other
// values (BIT STRING, OCTET STRING, INTEGER, iPAddress, constructed, ...) are
// raw octets and go out as they are.
bool EntryText(const Node& node, const Input& input, std::string& text) {
  text = NodeContent(node, input);
  const unsigned tag = NodeTag(node);
  if (tag == asn1::kTagBmpString) text = WideToUtf8(text, 2);
  if (tag == asn1::kTagUniversalString) text = WideToUtf8(text, 4);
  return !IsTextTag(tag) || text.find('\0') == std::string::npos;
}

}  // namespace

void FreeTextTuples(TextTuple* tuples, int count) {
  if (tuples == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (tuples[i].strings == nullptr) continue;
    for (int32_t k = 0; k < tuples[i].count; ++k) std::free(tuples[i].strings[k]);
    std::free(tuples[i].strings);
  }
  std::free(tuples);
}

kroStatus ExportNamePairs(const std::vector<AttrPair>& pairs,
                          const Krnl::RefPtr<std::string>& input, TextTuple** out, int* outCount) {
  if (out == nullptr || outCount == nullptr) return KRO_E_INVALID_ARG;
  *out = nullptr;
  *outCount = 0;
  if (!Krnl::ExportSizeFits(pairs.size())) return KRO_E_INVALID_ARG;
  // The texts first: a value that cannot be a C string fails the list before
  // anything is allocated.
  std::vector<std::string> texts(2 * pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!EntryText(pairs[i].type, input, texts[2 * i]) ||
        !EntryText(pairs[i].value, input, texts[2 * i + 1])) {
      return KRO_E_DECODE;
    }
  }
  TextTuple* tuples = AllocateTuples(pairs.size(), 2);
  if (tuples == nullptr) return KRO_E_NO_MEMORY;
  for (size_t i = 0; i < pairs.size(); ++i) {
    // The type's dotted text; the value's text (see EntryText).
    if (!CopyText(texts[2 * i], &tuples[i].strings[0]) ||
        !CopyText(texts[2 * i + 1], &tuples[i].strings[1])) {
      FreeTextTuples(tuples, static_cast<int>(pairs.size()));
      return KRO_E_NO_MEMORY;
    }
  }
  *out = tuples;
  *outCount = static_cast<int>(pairs.size());
  return KRO_OK;
}

kroStatus ExportTextList(const std::vector<std::string>& texts, TextTuple** out, int* outCount) {
  if (out == nullptr || outCount == nullptr) return KRO_E_INVALID_ARG;
  *out = nullptr;
  *outCount = 0;
  if (!Krnl::ExportSizeFits(texts.size())) return KRO_E_INVALID_ARG;
  for (const std::string& text : texts) {
    if (text.find('\0') != std::string::npos) return KRO_E_DECODE;
  }
  TextTuple* tuples = AllocateTuples(texts.size(), 1);
  if (tuples == nullptr) return KRO_E_NO_MEMORY;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!CopyText(texts[i], &tuples[i].strings[0])) {
      FreeTextTuples(tuples, static_cast<int>(texts.size()));
      return KRO_E_NO_MEMORY;
    }
  }
  *out = tuples;
  *outCount = static_cast<int>(texts.size());
  return KRO_OK;
}

}  // namespace x509
