/*
 * Copies results into buffers from ExportMalloc through CopyOut, which can append zero
 * terminators. Each exporter checks its outputs and the 32-bit limit on sizes before it allocates,
 * so a refused call allocates nothing. The list and set exporters allocate an array first, then
 * one copy per element, and free what they made if a copy fails. ExportString, ExportCString,
 * ExportStringList and ExportStringSet hold ExportLock while they copy. ExportStringListPair takes
 * the lock only through ExportStringList, and ExportByteView takes none.
 */
#include "kernel/export/export_buffers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "kernel/export/export_alloc.h"
#include "kernel/export/export_lock.h"

namespace Krnl {

namespace {

// Sizes cross the boundary as int32_t: 0x7FFFFFFF bytes passes, 0x80000000 is refused.
bool Fits(size_t size) { return ExportSizeFits(size); }

// A malloc'd copy of `size` bytes followed by `terminators` zero bytes.
void* CopyOut(const char* data, size_t size, size_t terminators) {
  // With one terminator, a text of size 2 ("ab") becomes the three bytes a, b, 0.
  auto* buffer = static_cast<char*>(ExportMalloc(size + terminators));
  if (buffer == nullptr) return nullptr;
  if (size != 0) std::memcpy(buffer, data, size);
  if (terminators != 0) std::memset(buffer + size, 0, terminators);
  return buffer;
}

}  // namespace

kroStatus ExportString(const std::string& bytes, void** out, int32_t* outLength) {
  EventMutexGuard lock(&ExportLock);
  // An empty string, or one over 0x7FFFFFFF bytes, is refused before *out or *outLength is
  // touched.
  if (out == nullptr || outLength == nullptr || bytes.empty() || !Fits(bytes.size())) {
    return KRO_E_INVALID_ARG;
  }
  *outLength = 0;
  *out = CopyOut(bytes.data(), bytes.size(), 0);
  // *outLength was zeroed above, so a failed copy leaves NULL and 0.
  if (*out == nullptr) return KRO_E_NO_MEMORY;
  *outLength = static_cast<int32_t>(bytes.size());
  return KRO_OK;
}

kroStatus ExportCString(const std::string& text, char** out) {
  EventMutexGuard lock(&ExportLock);
  // A length above INT32_MAX could not be reported: refused like ExportString.
  if (out == nullptr || text.empty() || !Fits(text.size())) return KRO_E_INVALID_ARG;
  *out = static_cast<char*>(CopyOut(text.data(), text.size(), 1));
  return *out != nullptr ? KRO_OK : KRO_E_NO_MEMORY;
}

kroStatus ExportStringList(const std::vector<std::string>& list, ByteString** out,
                           int32_t* outCount) {
  EventMutexGuard lock(&ExportLock);
  // Checking the count here is what keeps the final cast of list.size() to int32_t exact.
  if (out == nullptr || outCount == nullptr || list.empty() || !Fits(list.size())) {
    return KRO_E_INVALID_ARG;
  }
  // Every element is measured before anything is allocated, so a refusal leaves the outputs as
  // they were.
  for (const std::string& item : list) {
    if (!Fits(item.size())) return KRO_E_INVALID_ARG;
  }
  auto* items = static_cast<ByteString*>(ExportMalloc(list.size() * sizeof(ByteString)));
  if (items == nullptr) {
    *out = nullptr;
    *outCount = 0;
    return KRO_E_NO_MEMORY;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& item = list[i];
    ByteString& entry = items[i];
    // Each entry is set before it is copied into. Empty elements therefore stay {0, NULL}, and the
    // cleanup below may pass their NULL to free, which does nothing.
    entry = ByteString{0, nullptr};
    if (item.empty()) continue;
    entry.bytes = static_cast<unsigned char*>(CopyOut(item.data(), item.size(), 0));
    if (entry.bytes == nullptr) {
      // Nothing half-made reaches the caller: release the copies made so far.
      for (size_t j = 0; j < i; ++j) std::free(items[j].bytes);
      std::free(items);
      *out = nullptr;
      *outCount = 0;
      return KRO_E_NO_MEMORY;
    }
    // The length is written only after the copy succeeds, so no entry claims bytes it lacks.
    entry.length = static_cast<int32_t>(item.size());
  }
  *out = items;
  *outCount = static_cast<int32_t>(list.size());
  return KRO_OK;
}

kroStatus ExportStringListPair(const std::vector<std::string>& list, ByteStringList* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  // The record is reset before the empty check, so even a refused list leaves {0, NULL}.
  out->count = 0;
  out->items = nullptr;
  if (list.empty()) return KRO_E_INVALID_ARG;
  return ExportStringList(list, &out->items, &out->count);
}

kroStatus ExportStringSet(const std::set<std::string>& set, char*** outArray,
                          int32_t* outCount) {
  EventMutexGuard lock(&ExportLock);
  if (outArray == nullptr || outCount == nullptr || !Fits(set.size())) return KRO_E_INVALID_ARG;
  *outArray = nullptr;
  *outCount = 0;
  // Unlike the other exporters, an empty set succeeds, with the outputs already NULL and 0.
  if (set.empty()) return KRO_OK;
  auto* array = static_cast<char**>(ExportMalloc(set.size() * sizeof(char*)));
  if (array == nullptr) return KRO_E_NO_MEMORY;
  size_t made = 0;
  for (const std::string& text : set) {
    // `made` counts the finished copies. If the third copy fails, only array[0] and array[1] are
    // freed.
    array[made] = static_cast<char*>(CopyOut(text.data(), text.size(), 1));
    if (array[made] == nullptr) {
      for (size_t j = 0; j < made; ++j) std::free(array[j]);
      std::free(array);
      return KRO_E_NO_MEMORY;
    }
    ++made;
  }
  *outArray = array;
  *outCount = static_cast<int32_t>(set.size());
  return KRO_OK;
}

kroStatus ExportByteView(const ByteView& view, void** out, int32_t* outLength) {
  if (out == nullptr || outLength == nullptr) return KRO_E_INVALID_ARG;
  *outLength = 0;
  *out = nullptr;
  // The outputs were reset first, so every refusal from here on leaves NULL and 0.
  if (view.bytes == nullptr || view.bytes->empty() || view.length == 0) return KRO_E_INVALID_ARG;
  // The view must lie inside its string (checked in 64 bits).
  if (!view.IsValid() || !Fits(view.length)) return KRO_E_INVALID_ARG;
  *out = CopyOut(view.bytes->data() + view.offset, view.length, 0);
  if (*out == nullptr) return KRO_E_NO_MEMORY;
  *outLength = static_cast<int32_t>(view.length);
  return KRO_OK;
}

}  // namespace Krnl
