// UTF-16 text of the vendor libraries to UTF-8.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "kernel/runtime/kro_status.h"

namespace kroServices {

// Thrown for an unpaired surrogate: the operation converting the text ends
// through its exception path.
class Utf16Error : public std::runtime_error {
 public:
  Utf16Error() : std::runtime_error("unpaired UTF-16 surrogate") {}
};

// The code units up to the terminating 0, as UTF-8. NULL: KRO_E_INVALID_ARG.
// Throws Utf16Error for an unpaired surrogate.
kroStatus Utf16ToUtf8String(const uint16_t* text, std::string& out);

}  // namespace kroServices
