// AsnTimeValue: the lenient time reader behind revocation-time folding.
#include "modules/crl/index/asn_time_value.h"

#include <gtest/gtest.h>

#include <string>

namespace crl {
namespace {

// Parses time texts of UTCTime and GeneralizedTime shape with length 0, which reads up to the
// terminator, and checks each field. Two-digit years below 50 give 2000 onward and the rest the
// 1900s, so 49 gives 2049 and 50 gives 1950. Missing seconds read as 0, and fractions and zone
// offsets are skipped without shifting the hour. A lone trailing digit counts as the tens of its
// field, so 231 gives month 10 and day 0.
TEST(AsnTimeValueTest, ParsesTheTimeForms) {
  struct Case {
    const char* text;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {"231231235959Z", 2023, 12, 31, 23, 59, 59},
      {"9912312359Z", 1999, 12, 31, 23, 59, 0},
      {"20231231235959.123Z", 2023, 12, 31, 23, 59, 59},
      {"20231231235959+0100", 2023, 12, 31, 23, 59, 59},
      {"20231231235959,5", 2023, 12, 31, 23, 59, 59},
      {"491231235959Z", 2049, 12, 31, 23, 59, 59},
      {"500101000000Z", 1950, 1, 1, 0, 0, 0},
      {"23123123595", 2023, 12, 31, 23, 59, 50},
      {"231", 2023, 10, 0, 0, 0, 0},
      {"230101100000-0500", 2023, 1, 1, 10, 0, 0},
  };
  for (const Case& c : cases) {
    AsnTimeValue t;
    EXPECT_EQ(t.Parse(c.text, 0), KRO_OK) << c.text;
    EXPECT_EQ(t.year, c.year) << c.text;
    EXPECT_EQ(t.month, c.month) << c.text;
    EXPECT_EQ(t.day, c.day) << c.text;
    EXPECT_EQ(t.hour, c.hour) << c.text;
    EXPECT_EQ(t.minute, c.minute) << c.text;
    EXPECT_EQ(t.second, c.second) << c.text;
    EXPECT_TRUE(t.IsSet()) << c.text;
  }
}

TEST(AsnTimeValueTest, UnusableTextsLeaveTheValueUnset) {
  const char* texts[] = {
      "",                 // empty
      "23",               // too short
      "2312312359591",    // 13 digits: 15 with the century
      "202312312359591",  // 15 digits
      "2312312359X9Z",    // not a digit
      "23123123 959Z",    // a blank
  };
  for (const char* text : texts) {
    AsnTimeValue t;
    // year is preset, so IsSet can only be false if the failed Parse resets the value.
    t.year = 1;
    EXPECT_NE(t.Parse(text, 0), KRO_OK) << text;
    EXPECT_FALSE(t.IsSet()) << text;
  }
  AsnTimeValue t;
  EXPECT_EQ(t.Parse(nullptr, 5), KRO_E_INVALID_ARG);
}

TEST(AsnTimeValueTest, LengthLimitsTheText) {
  // Only the given length counts: no reading past it, no terminator needed.
  const std::string text = "231231235959Zgarbage";
  AsnTimeValue t;
  EXPECT_EQ(t.Parse(text.data(), 13), KRO_OK);
  EXPECT_EQ(t.second, 59);
}

TEST(AsnTimeValueTest, LessOrdersFieldsFromYearDown) {
  AsnTimeValue a, b;
  a.Parse("230101100000Z", 0);
  b.Parse("230101100001Z", 0);
  EXPECT_TRUE(AsnTimeValue::Less(a, b));
  EXPECT_FALSE(AsnTimeValue::Less(b, a));
  // Equal values are not less, so Less is a strict ordering.
  EXPECT_FALSE(AsnTimeValue::Less(a, a));
  b.Parse("221231235959Z", 0);
  // The earlier year decides, even though every later field of b is larger.
  EXPECT_TRUE(AsnTimeValue::Less(b, a));
}

}  // namespace
}  // namespace crl
