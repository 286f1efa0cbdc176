/*
 * Checks Utf8ToWide against a table of well-formed and malformed UTF-8, then checks that
 * WideToUtf8 turns each result back into text that converts to the same wide string. Utf8ToWide
 * must replace the vector's contents and end them with a NUL, and both functions refuse a null
 * input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/utf16.h"

namespace {

struct Case {
  const char* name;
  const char* utf8;
  std::u16string utf16;
};

// Malformed input: each maximal ill-formed part gives one U+FFFD.
const Case kCases[] = {
    {"ascii", "abc", u"abc"},
    {"empty", "", u""},
    {"two bytes", "\xC3\xA4", u"\u00E4"},
    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"overlong two bytes", "\xC0\x80", u"\uFFFD\uFFFD"},
    {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"truncated at end", "a\xE2\x82", u"a\uFFFD"},
    {"truncated before ascii", "\xE2\x82z", u"\uFFFDz"},
    {"stray continuation", "\x80x", u"\uFFFDx"},
    {"invalid lead", "\xFF", u"\uFFFD"},
};

TEST(Utf16Test, Utf8ToWideTable) {
  for (const auto& c : kCases) {
    // Seeded with a stray element, so the exact comparison below also proves the old contents are
    // discarded rather than appended to.
    std::vector<char16_t> out = {u'x'};
    ASSERT_TRUE(Utf8ToWide(c.utf8, &out)) << c.name;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), u'\0') << c.name;
    // The terminating NUL is cut off before comparing, so an empty input must yield exactly one
    // element.
    EXPECT_EQ(std::u16string(out.data(), out.size() - 1), c.utf16) << c.name;
  }
  std::vector<char16_t> out;
  EXPECT_FALSE(Utf8ToWide(nullptr, &out));
}

TEST(Utf16Test, WideToUtf8RoundTripsAndReplacesLoneSurrogates) {
  // Malformed cases round-trip too, because their U+FFFD output converts back to the same U+FFFD.
  for (const auto& c : kCases) {
    std::vector<char16_t> wide;
    ASSERT_TRUE(Utf8ToWide(c.utf8, &wide));
    std::string back;
    ASSERT_TRUE(WideToUtf8(wide.data(), &back));
    std::vector<char16_t> again;
    ASSERT_TRUE(Utf8ToWide(back.c_str(), &again));
    EXPECT_EQ(again, wide) << c.name;
  }
  std::string out;
  // The literal is split so the hex escapes do not swallow the following letter; each lone
  // surrogate must come out as the three-byte replacement sequence.
  ASSERT_TRUE(WideToUtf8(u"a\xD800" "b\xDC00", &out));
  EXPECT_EQ(out, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_FALSE(WideToUtf8(nullptr, &out));
}

}  // namespace
