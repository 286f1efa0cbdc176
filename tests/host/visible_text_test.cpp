// Text from an input printed outside the XML: control bytes, characters that
// reorder the line and octets that are not UTF-8 come out as \xHH, a
// backslash doubled, other printable text as it is.
#include "host/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace krohost {
namespace {

TEST(VisibleText, EscapesWhatATerminalWouldObey) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"time", "250101000000Z", "250101000000Z"},
      {"umlauts and symbols", "B\xC3\xA4" "cker & <S\xC3\xB6hne> \\ \xE2\x82\xAC",
       "B\xC3\xA4" "cker & <S\xC3\xB6hne> \\\\ \xE2\x82\xAC"},
      {"escape typed as text, then the control byte", "A\\x0DB A\rB",
       "A\\\\x0DB A\\x0DB"},
      {"backslash before a control byte", "\\\x1B", "\\\\\\x1B"},
      {"clear screen, colour", "\x1B[2J\x1B[31m", "\\x1B[2J\\x1B[31m"},
      {"window title", "\x1B]0;pwn\x07", "\\x1B]0;pwn\\x07"},
      {"zero octet, line feed, DEL", std::string("a\0b\nc\x7F", 6), "a\\x00b\\x0Ac\\x7F"},
      {"C1 control as UTF-8 (CSI)", "\xC2\x9B" "31m", "\\xC2\\x9B31m"},
      {"C1 control as one octet", "\x9B" "31m", "\\x9B31m"},
      {"no-break space stays", "\xC2\xA0", "\xC2\xA0"},
      {"cut sequence", "\xE2\x82", "\\xE2\\x82"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"right-to-left override", "abc\xE2\x80\xAE" "def", "abc\\xE2\\x80\\xAEdef"},
      {"isolate and its pop", "\xE2\x81\xA7x\xE2\x81\xA9", "\\xE2\\x81\\xA7x\\xE2\\x81\\xA9"},
      {"right-to-left and Arabic letter marks", "\xE2\x80\x8F\xD8\x9C",
       "\\xE2\\x80\\x8F\\xD8\\x9C"},
      {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9",
       "a\\xE2\\x80\\xA8" "b\\xE2\\x80\\xA9"},
      {"Hebrew letters stay", "\xD7\xA9\xD7\x9C", "\xD7\xA9\xD7\x9C"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleText(c.in), c.out) << c.name;
  }
}

// A quoted text cannot end its quotes: `"` is escaped, the rest as
// VisibleText shows it.
TEST(VisibleText, QuotedTextKeepsItsQuotes) {
  EXPECT_EQ(QuotedText("CN=a\"b"), R"("CN=a\"b")");
  EXPECT_EQ(QuotedText("M\xC3\xBCller \\ \x1B\xE2\x80\xAE"),
            "\"M\xC3\xBCller \\\\ \\x1B\\xE2\\x80\\xAE\"");
  EXPECT_EQ(QuotedText(""), "\"\"");
}

// Octets that are no text come out in printable ASCII alone: UTF-8 too.
TEST(VisibleText, QuotedOctetsArePrintableAscii) {
  EXPECT_EQ(QuotedOctets(std::string("a\"b\\c\0~\x7F \xC3\xBC", 11)),
            R"("a\"b\\c\x00~\x7F \xC3\xBC")");
}

}  // namespace
}  // namespace krohost
