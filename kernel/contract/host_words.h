// Word indexes of the records a decoder host shares with the modules.
//
// The records are arrays of pointer-sized words: a byte offset B of the 32-bit
// layout is word B / 4, so the layout is byte-identical on 32-bit builds and
// no two tables overlap on 64-bit ones.
#pragma once

#include <cstddef>

namespace Krnl {

using HostWord = void*;

// HostContext: the modules read only the FacetBlock pointer.
inline constexpr size_t kHostContextFacetBlockWord = 11;
inline constexpr size_t kHostContextWords = 12;
static_assert(kHostContextFacetBlockWord * 4 == 44);

// FacetBlock: where each decoder module writes its FacetTable, and the host
// records the modules reach.
inline constexpr size_t kFacetBlockX509Word = 147;
inline constexpr size_t kFacetBlockCrlWord = 286;
inline constexpr size_t kFacetBlockPkcs12Word = 429;
inline constexpr size_t kFacetBlockOcspResponseWord = 450;
inline constexpr size_t kFacetBlockTspRequestWord = 486;
inline constexpr size_t kFacetBlockTypeMatcherWord = 492;
inline constexpr size_t kFacetBlockCertManagerWord = 567;
inline constexpr size_t kFacetBlockCipherSuiteWord = 572;
inline constexpr size_t kFacetBlockWords = 573;

static_assert(kFacetBlockX509Word * 4 == 588);
static_assert(kFacetBlockCrlWord * 4 == 1144);
static_assert(kFacetBlockPkcs12Word * 4 == 1716);
static_assert(kFacetBlockOcspResponseWord * 4 == 1800);
static_assert(kFacetBlockTspRequestWord * 4 == 1944);
static_assert(kFacetBlockTypeMatcherWord * 4 == 1968);
static_assert(kFacetBlockCertManagerWord * 4 == 2268);
static_assert(kFacetBlockCipherSuiteWord * 4 == 2288);

// Slot counts of the module tables.
inline constexpr size_t kX509Slots = 57;
inline constexpr size_t kCrlSlots = 32;
inline constexpr size_t kPkcs12Slots = 21;
inline constexpr size_t kOcspResponseSlots = 26;
inline constexpr size_t kTspRequestSlots = 6;
inline constexpr size_t kTypeMatcherSlots = 6;
inline constexpr size_t kOcspRequestSlots = 10;

// Each table ends before the next begins (bytes 588-815, 1144-1271, ...).
static_assert(kFacetBlockX509Word + kX509Slots <= kFacetBlockCrlWord);
static_assert(kFacetBlockCrlWord + kCrlSlots <= kFacetBlockPkcs12Word);
static_assert(kFacetBlockPkcs12Word + kPkcs12Slots <= kFacetBlockOcspResponseWord);
static_assert(kFacetBlockOcspResponseWord + kOcspResponseSlots <= kFacetBlockTspRequestWord);
static_assert(kFacetBlockTspRequestWord + kTspRequestSlots <= kFacetBlockTypeMatcherWord);
static_assert(kFacetBlockTypeMatcherWord + kTypeMatcherSlots <= kFacetBlockCertManagerWord);

}  // namespace Krnl
