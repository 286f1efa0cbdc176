// The <CRL> view of a decoded list written through the CRL module's entry
// window a page at a time, so a list of a million entries never needs its
// whole text in memory. The bytes are those of the single window
// (0, 0xFFFFFFFF): the first page's header, every page's entries, the
// closing lines once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/crl_reader.h"

namespace krohost {

// Entries per window when kro-host writes a list.
inline constexpr uint32_t kCrlXmlPageEntries = 16384;

// `write` takes each piece in order (false stops the writing: KRO_E_FAILED);
// `progress`, when set, learns after each page how many entries are written
// and the list's total. The window's status when a page fails; KRO_E_DECODE
// when a page does not have the view's frame.
kroStatus WriteCrlXmlPaged(const CrlReader& crl, int32_t handle, uint32_t pageEntries,
                           const std::function<bool(std::string_view)>& write,
                           const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace krohost
