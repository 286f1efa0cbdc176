// A file of Base64 text against the grammar that a PEM body is held to:
// lines of blanks may stand before the Base64 and after it, not between
// two of its lines, and "=" only completes the last group.
#include "host/base64_grammar.h"

#include <gtest/gtest.h>

#include <string>

namespace krohost {
namespace {

TEST(Base64Grammar, TextOfAFile) {
  using Kind = Base64Fault::Kind;
  const struct {
    const char* name;
    std::string text;
    Kind kind;
    size_t line;
  } cases[] = {
      {"one line, padded", "MAMCAQU=", Kind::kNone, 0},
      {"lines and a final line end", "MAMC\nAQU=\n", Kind::kNone, 0},
      {"CR LF lines", "MAMC\r\nAQU=\r\n", Kind::kNone, 0},
      {"blank lines before and after", "\n \t\nMAMC\nAQU=\n\n\r\n \n", Kind::kNone, 0},
      {"no padding", "MAMCAQU\n", Kind::kNone, 0},
      {"= on a line of its own", "MAMCAQ\n==\n", Kind::kNone, 0},
      {"a line that opens with 254 blanks", "MAMC\n" + std::string(254, ' ') + "AQU=\n",
       Kind::kNone, 0},
      {"an empty line between two lines", "MAMC\n\nAQU=\n", Kind::kEmptyLine, 2},
      {"blanks alone between two lines", "MAMC\n \t\nAQU=\n", Kind::kBlankLine, 2},
      {"an empty line before a line of =", "MAMCAQU\n\n=\n", Kind::kEmptyLine, 2},
      {"padded groups inside: two texts to base64 -d", "AA==AA==\n", Kind::kPadding, 1},
      {"a padded group on a line before more", "MAMCAQ==\nMAMC\n", Kind::kPadding, 1},
      {"five =", "MAMCAQU=\n====\n", Kind::kPadding, 1},
      {"= after a whole group", "MAMC=\n", Kind::kPadding, 1},
      {"one = where two are due", "MAMCAQ=\n", Kind::kPadding, 1},
      {"a last character that makes no octet", "MAMC\nA\n", Kind::kLoneCharacter, 2},
  };
  for (const auto& c : cases) {
    const Base64Fault fault = Base64TextFault(c.text);
    EXPECT_EQ(fault.kind, c.kind) << c.name;
    EXPECT_EQ(fault.line, c.line) << c.name;
  }
}

}  // namespace
}  // namespace krohost
