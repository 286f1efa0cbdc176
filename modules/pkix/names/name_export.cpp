#include "modules/pkix/names/name_export.h"

#include <cstdlib>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/export/export_alloc.h"
#include "kernel/export/export_buffers.h"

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
  TextTuple* tuples = AllocateTuples(pairs.size(), 2);
  if (tuples == nullptr) return KRO_E_NO_MEMORY;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const AttrPair& pair = pairs[i];
    // The type's dotted text; the value's content octets as encoded.
    if (!CopyText(NodeContent(pair.type, input), &tuples[i].strings[0]) ||
        !CopyText(NodeContent(pair.value, input), &tuples[i].strings[1])) {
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
