// AsnTimeValue: the calendar fields of an ASN.1 UTCTime or GeneralizedTime
// text, read leniently to compare revocation times.
//
// Accepted: YYMMDDhh[mm[ss]] (two-digit years 50-99 are 19xx, others 20xx)
// or YYYYMMDDhhmmss, optionally followed by a fraction (".123" or ",123"),
// "Z", or a five-character offset "+hhmm"/"-hhmm" (read but not applied).
// Anything else leaves the value unset.
#pragma once

#include <cstdint>

#include "kernel/runtime/kro_status.h"

namespace crl {

struct AsnTimeValue {
  int32_t second = 0;
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;

  // Reads `length` characters of `text` (0: up to its terminator). NULL text:
  // KRO_E_INVALID_ARG. Otherwise KRO_OK when the fields were set, 0 (fields
  // all 0) for an empty or unusable text.
  kroStatus Parse(const char* text, unsigned length);

  // Year, month, day, hour, minute, second in this order.
  static bool Less(const AsnTimeValue& a, const AsnTimeValue& b);
  // False for the all-zero value.
  bool IsSet() const;
};

}  // namespace crl
