/*
 * Table tests for the text helpers: byte-wise comparison with optional case folding through three
 * entry points, integer formatting in a chosen radix, hex decoding and splitting on a separator.
 * Each output starts with unrelated content, to show whether it is replaced, cleared or left
 * untouched.
 */
#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <string>

#include "platform/text/string_compare.h"
#include "platform/text/string_convert.h"

namespace {

struct CompareCase {
  const char* name;
  const char* a;
  const char* b;
  bool ignoreCase;
  int32_t expected;
};

// Null sorts before any string, even an empty one, and bytes compare unsigned, so 0x7F comes
// before 0x80. Folding applies to ASCII and to the letters named in the cases, in both their
// single-byte and two-byte forms, and only when the flag is set.
const CompareCase kCompareCases[] = {
    {"both null", nullptr, nullptr, false, 0},
    {"null and empty", nullptr, "", false, -1},
    {"empty and null", "", nullptr, true, 1},
    {"equal", "abc", "abc", false, 0},
    {"shorter first", "ab", "abc", false, -1},
    {"longer first", "abc", "ab", false, 1},
    {"unsigned bytes", "\x7F", "\x80", false, -1},
    {"case matters", "ABC", "abc", false, -1},
    {"ascii folded", "ABC", "abc", true, 0},
    {"folded order", "B", "a", true, 1},
    {"latin-1 umlauts folded", "\xC4\xD6\xDC", "\xE4\xF6\xFC", true, 0},
    {"utf-8 umlauts folded", "\xC3\x84\xC3\x96\xC3\x9C", "\xC3\xA4\xC3\xB6\xC3\xBC", true, 0},
    {"latin-1 umlaut not folded without flag", "\xC4", "\xE4", false, -1},
    {"sharp s has no capital", "\xDF", "ss", true, 1},
    // 0x84 folds only as the second byte of a UTF-8 pair.
    {"lone continuation byte", "\x84", "\xA4", true, -1},
    {"other letters keep case", "\xC3\x89", "\xC3\xA9", true, -1},  // E with acute
};

TEST(CompareCStringsTest, Table) {
  for (const auto& c : kCompareCases) {
    EXPECT_EQ(CompareCStrings(c.a, c.b, c.ignoreCase), c.expected) << c.name;
    // The string overloads are checked only when neither side is null.
    if (c.a != nullptr && c.b != nullptr) {
      EXPECT_EQ(CompareStrings(c.a, c.b, c.ignoreCase), c.expected) << c.name;
      EXPECT_EQ(CompareStringToC(c.a, c.b, c.ignoreCase), c.expected) << c.name;
    }
  }
  // An empty string sorts after a null C string.
  EXPECT_EQ(CompareStringToC("", nullptr, false), 1);
}

TEST(IntToStringTest, Table) {
  struct Case {
    int32_t value;
    uint32_t radix;
    const char* expected;
  };
  // INT32_MIN formats without overflow, and digits above 9 are capital letters, so 35 in radix 36
  // is Z.
  const Case cases[] = {
      {0, 10, "0"},
      {-255, 16, "-FF"},
      {INT32_MIN, 10, "-2147483648"},
      {INT32_MAX, 2, "1111111111111111111111111111111"},
      {35, 36, "Z"},
      {1001, 10, "1001"},
  };
  for (const auto& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(IntToString(c.value, &out, c.radix), KRO_OK) << c.expected;
    EXPECT_EQ(out, c.expected);
  }
  std::string out = "junk";
  // Radixes outside 2 to 36 fail and leave the output empty.
  EXPECT_EQ(IntToString(5, &out, 37), KRO_E_INVALID_ARG);
  EXPECT_EQ(out, "");
  EXPECT_EQ(IntToString(5, &out, 1), KRO_E_INVALID_ARG);
}

TEST(HexToBytesTest, Table) {
  struct Case {
    const char* text;
    kroStatus status;
    std::string bytes;  // the output; "keep" for unchanged
  };
  // Odd length, a non-hex character or a space fails and leaves the output as it was; empty text
  // gives empty bytes.
  const Case cases[] = {
      {"Ff", KRO_OK, std::string("\xFF", 1)},
      {"00a0B1", KRO_OK, std::string("\x00\xA0\xB1", 3)},
      {"", KRO_OK, ""},
      {"abc", KRO_E_INVALID_ARG, "keep"},
      {"0g", KRO_E_INVALID_ARG, "keep"},
      {"0 ", KRO_E_INVALID_ARG, "keep"},
  };
  for (const auto& c : cases) {
    std::string out = "keep";
    EXPECT_EQ(HexStringToBytes(c.text, &out), c.status) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  std::string out = "keep";
  // A null pointer fails with a non-zero length but succeeds with length zero and clears the
  // output.
  EXPECT_EQ(HexToBytes(nullptr, 2, &out), KRO_E_INVALID_ARG);
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(HexToBytes(nullptr, 0, &out), KRO_OK);
  EXPECT_EQ(out, "");
}

TEST(SplitStringTest, Table) {
  struct Case {
    std::string data;
    std::list<std::string> pieces;
  };
  // Separators at the ends or in a row yield no empty pieces, and the explicit length keeps an
  // embedded NUL inside a piece.
  const Case cases[] = {
      {"a/b/c", {"a", "b", "c"}},
      {"//a//b/", {"a", "b"}},
      {"/", {}},
      {"abc", {"abc"}},
      {std::string("a\0/b", 4), {std::string("a\0", 2), "b"}},
  };
  for (const auto& c : cases) {
    std::list<std::string> pieces = {"old"};
    SplitString(c.data.data(), static_cast<uint32_t>(c.data.size()), '/', &pieces);
    EXPECT_EQ(pieces, c.pieces) << c.data;
  }
  std::list<std::string> pieces = {"old"};
  // Null data clears the list whatever length is given.
  SplitString(nullptr, 5, '/', &pieces);
  EXPECT_TRUE(pieces.empty());
}

}  // namespace
