// The UTC time text of the repository: GeneralizedTime "YYYYMMDDhhmmssZ".
#pragma once

#include <cstdint>
#include <string>

#include "kernel/runtime/kro_status.h"

namespace cardinfo {

// Seconds since 1970-01-01 00:00:00 UTC; false when no time is available.
using UtcClock = bool (*)(int64_t* seconds);

// The system's clock.
bool SystemUtcClock(int64_t* seconds);

// out := the clock's time as "%04i%02i%02i%02i%02i%02iZ" (15 characters).
// KRO_E_FAILED with out unchanged when the clock fails or its time has no
// four-digit UTC year. Thread-safe.
kroStatus FormatCurrentUtcTime(std::string& out, UtcClock clock = &SystemUtcClock);

}  // namespace cardinfo
