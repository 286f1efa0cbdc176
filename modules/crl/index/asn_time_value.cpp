#include "modules/crl/index/asn_time_value.h"

#include <cstring>
#include <tuple>

namespace crl {

namespace {

int32_t TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

}  // namespace

kroStatus AsnTimeValue::Parse(const char* text, unsigned length) {
  if (text == nullptr) return KRO_E_INVALID_ARG;
  *this = AsnTimeValue{};
  size_t n = length != 0 ? length : std::strlen(text);
  if (n == 0) return 0;
  // A "+hhmm" or "-hhmm" offset is cut off, not applied.
  if (n > 6 && (text[n - 5] == '+' || text[n - 5] == '-')) n -= 5;

  size_t end = n;
  bool fraction = false;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '.' || c == ',') {
      if (!fraction) end = i;
      fraction = true;
    } else if (c == 'Z') {
      if (!fraction) end = i;
      break;
    } else if (c < '0' || c > '9') {
      return 0;
    }
  }

  char digits[15] = {};
  if (end >= 3 && end <= 13) {
    // Two-digit year: the century from its first digit, missing fields 0.
    if (end + 2 > 14) return 0;  // 13 digits would give 15
    const bool nineteen = text[0] >= '5';
    digits[0] = nineteen ? '1' : '2';
    digits[1] = nineteen ? '9' : '0';
    std::memcpy(digits + 2, text, end);
    for (size_t i = end + 2; i < 14; ++i) digits[i] = '0';
  } else if (end == 14) {
    std::memcpy(digits, text, 14);
  } else {
    return 0;
  }
  // Every character before `end` is a digit here (a fraction mark before it
  // would have moved `end`).
  year = TwoDigits(digits) * 100 + TwoDigits(digits + 2);
  month = TwoDigits(digits + 4);
  day = TwoDigits(digits + 6);
  hour = TwoDigits(digits + 8);
  minute = TwoDigits(digits + 10);
  second = TwoDigits(digits + 12);
  return KRO_OK;
}

bool AsnTimeValue::Less(const AsnTimeValue& a, const AsnTimeValue& b) {
  return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
         std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

bool AsnTimeValue::IsSet() const {
  return second != 0 || minute != 0 || hour != 0 || day != 0 || month != 0 || year != 0;
}

}  // namespace crl
