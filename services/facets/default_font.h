// The default font of visible signatures, which the registry reads through
// the host at ZARN_InitApplications and the signing facet embeds.
#pragma once

#include <cstdint>

namespace kroServices {

// The published font: NULL and 0 until one is set. The bytes stay the
// publisher's and must outlive the publication.
const char* DefaultFontBytes();
int32_t DefaultFontLength();
void PublishDefaultFont(const char* bytes, int32_t length);
void WithdrawDefaultFont();

}  // namespace kroServices
