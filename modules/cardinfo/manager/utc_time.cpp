/*
 * Reads seconds from a clock function and renders them as 15-character UTC text, from the
 * four-digit year to the seconds, followed by Z.
 */
#include "modules/cardinfo/manager/utc_time.h"

#include <cstdio>
#include <ctime>

namespace cardinfo {

bool SystemUtcClock(int64_t* seconds) {
  const time_t now = time(nullptr);
  if (now == static_cast<time_t>(-1)) return false;
  *seconds = static_cast<int64_t>(now);
  return true;
}

kroStatus FormatCurrentUtcTime(std::string& out, UtcClock clock) {
  int64_t seconds = 0;
  // A null clock, or a clock that reports no time, fails before out is touched.
  if (clock == nullptr || !clock(&seconds)) return KRO_E_FAILED;
  const time_t t = static_cast<time_t>(seconds);
  struct tm parts {};
  if (gmtime_r(&t, &parts) == nullptr) return KRO_E_FAILED;
  // GeneralizedTime has four year digits.
  const long year = static_cast<long>(parts.tm_year) + 1900;
  // tm_year counts from 1900; a year outside 0 to 9999 would not fit four digits.
  if (year < 0 || year > 9999) return KRO_E_FAILED;
  char text[64];
  const int written =
      std::snprintf(text, sizeof text, "%04i%02i%02i%02i%02i%02iZ", static_cast<int>(year),
                    parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  // Four year digits, five two-digit fields and Z make 15 characters; any other count fails, and
  // out is assigned only after this check.
  if (written != 15) return KRO_E_FAILED;
  out.assign(text, 15);
  return KRO_OK;
}

}  // namespace cardinfo
