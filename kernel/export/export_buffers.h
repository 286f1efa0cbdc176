// Result buffers: fresh malloc'd copies of a module's results, handed across
// its C boundary. Every buffer belongs to the caller, who releases it with
// free; a list's array and each of its element copies are separate buffers.
//
// Failures: a null output pointer or an empty input is KRO_E_INVALID_ARG (an
// empty value is never handed out as a zero-length buffer); a failed
// allocation is KRO_E_NO_MEMORY, after which nothing the call allocated is
// left behind and its outputs are reset (NULL and 0).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kernel/core/byte_view.h"
#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

namespace Krnl {

// Lengths and counts cross the boundary as 32-bit signed numbers; a size that
// does not fit is refused rather than handed out cut or negative.
inline constexpr uint64_t kMaxExportSize = 0x7FFFFFFF;
constexpr bool ExportSizeFits(uint64_t size) { return size <= kMaxExportSize; }

// A copy of the bytes without terminator, and its length. On invalid
// arguments the outputs stay as they were. Holds the ExportLock.
kroStatus ExportString(const std::string& bytes, void** out, int32_t* outLength);

// A NUL-terminated copy (bytes of value 0 inside the text are copied too); a
// text longer than kMaxExportSize is KRO_E_INVALID_ARG.
// Callers that report a length write it themselves. Holds the ExportLock.
kroStatus ExportCString(const std::string& text, char** out);

// An array of one ByteString per element, in order; an empty element gives
// {0, NULL}. Holds the ExportLock.
kroStatus ExportStringList(const std::vector<std::string>& list, ByteString** out,
                           int32_t* outCount);

// Sets the record to {0, NULL}, then ExportStringList into it.
kroStatus ExportStringListPair(const std::vector<std::string>& list, ByteStringList* out);

// An array of NUL-terminated copies of the set's texts in the set's order
// (byte-wise ascending). An empty set gives KRO_OK with count 0 and a NULL
// array. Holds the ExportLock.
kroStatus ExportStringSet(const std::set<std::string>& set, char*** outArray,
                          int32_t* outCount);

// A copy of the bytes the view designates. The outputs are set to NULL and 0
// first; a view without string, with length 0, or reaching past the end of
// its string is KRO_E_INVALID_ARG. Takes no lock.
kroStatus ExportByteView(const ByteView& view, void** out, int32_t* outLength);

}  // namespace Krnl
