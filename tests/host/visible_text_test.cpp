// Text from an input printed outside the XML: control bytes, characters that
// reorder the line and octets that are not UTF-8 come out as \xHH, a
// backslash doubled, other printable text as it is.
#include "host/visible_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/host/stream_capture.h"
#include "tests/host/visible_text_reference.h"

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

// What WriteVisibleText writes to a stream.
std::string Written(std::string_view bytes) {
  return CapturedOutput([bytes](std::FILE* stream) { WriteVisibleText(bytes, stream); });
}

// Plain printable ASCII of `length` octets, every one of 20-7E but the
// backslash in turn (quotes and apostrophes among them).
std::string PlainRun(size_t length) {
  std::string run;
  for (size_t i = 0; run.size() < length; ++i) {
    const char c = static_cast<char>(0x20 + i % 0x5F);
    if (c != '\\') run.push_back(c);
  }
  return run;
}

// The fast path copies runs of plain ASCII whole, looked at 64 and 16
// octets at a time, the last few in a padded block: around each kind of
// octet it stops at, with runs either side of those blocks, every form shows
// what the character-by-character rule shows.
TEST(VisibleText, RunsAroundEveryStopShowAsTheCharacterRule) {
  struct Stop {
    const char* name;
    std::string octets;
  };
  const Stop stops[] = {
      {"NUL", std::string(1, '\0')},
      {"C0 start of heading", "\x01"},
      {"C0 unit separator", "\x1F"},
      {"escape", "\x1B"},
      {"DEL", "\x7F"},
      {"C1 first, U+0080", "\xC2\x80"},
      {"C1 last, U+009F", "\xC2\x9F"},
      {"no-break space, U+00A0, stays", "\xC2\xA0"},
      {"U+061B stays", "\xD8\x9B"},
      {"Arabic letter mark U+061C", "\xD8\x9C"},
      {"U+061D stays", "\xD8\x9D"},
      {"U+200D stays", "\xE2\x80\x8D"},
      {"left-to-right mark U+200E", "\xE2\x80\x8E"},
      {"right-to-left mark U+200F", "\xE2\x80\x8F"},
      {"U+2010 stays", "\xE2\x80\x90"},
      {"U+2027 stays", "\xE2\x80\xA7"},
      {"line separator U+2028", "\xE2\x80\xA8"},
      {"paragraph separator U+2029", "\xE2\x80\xA9"},
      {"embedding U+202A", "\xE2\x80\xAA"},
      {"embedding U+202B", "\xE2\x80\xAB"},
      {"pop U+202C", "\xE2\x80\xAC"},
      {"override U+202D", "\xE2\x80\xAD"},
      {"override U+202E", "\xE2\x80\xAE"},
      {"U+202F stays", "\xE2\x80\xAF"},
      {"U+2065 stays", "\xE2\x81\xA5"},
      {"isolate U+2066", "\xE2\x81\xA6"},
      {"isolate U+2067", "\xE2\x81\xA7"},
      {"isolate U+2068", "\xE2\x81\xA8"},
      {"pop isolate U+2069", "\xE2\x81\xA9"},
      {"U+206A stays", "\xE2\x81\xAA"},
      {"umlaut stays", "\xC3\xA4"},
      {"four octets stay", "\xF0\x9F\x94\x91"},
      {"backslash", "\\"},
      {"backslash's neighbours stay", "[]"},
      {"lone continuation octet", "\x80"},
      {"octet FF", "\xFF"},
      {"cut sequence", "\xE2\x82"},
      {"overlong slash", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"space and tilde, the plain range's ends", " ~"},
  };
  const size_t before[] = {0,  1,  2,  15, 16, 17, 31, 32,  33,  47,  48,
                           49, 63, 64, 65, 79, 80, 81, 127, 128, 129};
  const size_t after[] = {0, 1, 15, 16, 17, 63, 64, 65};
  for (const Stop& stop : stops) {
    for (const size_t runBefore : before) {
      for (const size_t runAfter : after) {
        const std::string in = PlainRun(runBefore) + stop.octets + PlainRun(runAfter);
        const std::string expected = reference::VisibleText(in);
        SCOPED_TRACE(std::string(stop.name) + ", " + std::to_string(runBefore) +
                     " octets before, " + std::to_string(runAfter) + " after");
        EXPECT_EQ(VisibleText(in), expected);
        EXPECT_EQ(Written(in), expected);
        EXPECT_EQ(QuotedText(in), reference::QuotedText(in));
        EXPECT_EQ(ShellWord(in), reference::ShellWord(in));
      }
    }
    // The octets at the end of the text, and twice in a row.
    for (const std::string& in : {stop.octets, stop.octets + stop.octets}) {
      EXPECT_EQ(VisibleText(in), reference::VisibleText(in)) << stop.name;
    }
  }
}

// Plain runs of every length up to past two blocks, and a long hex text (a
// tbsCertList's line), come out as they went in.
TEST(VisibleText, PlainTextComesOutAsItWent) {
  for (size_t length = 0; length <= 140; ++length) {
    const std::string in = PlainRun(length);
    EXPECT_EQ(VisibleText(in), in) << length;
    EXPECT_EQ(Written(in), in) << length;
  }
  std::string hex;
  for (size_t i = 0; i < 100003; ++i) hex.push_back("0123456789ABCDEF"[i * 7 % 16]);
  EXPECT_EQ(VisibleText(hex), hex);
  EXPECT_EQ(Written(hex), hex);
}

// A file name as a shell word: as it is, in single quotes, or as $'...'.
TEST(VisibleText, ShellWordQuotesWhatAShellReadsApart) {
  struct Case {
    const char* name;
    std::string path;
    std::string word;
  };
  const Case cases[] = {
      {"plain", "certs/one.pem", "certs/one.pem"},
      {"option-like", "-in.pem", "./-in.pem"},
      {"blank", "a b.pem", "'a b.pem'"},
      {"apostrophe", "it's.pem", "'it'\\''s.pem'"},
      {"control octet", "a\x1B'.pem", "$'a\\x1B\\'.pem'"},
      {"empty", "", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellWord(c.path), c.word) << c.name;
    EXPECT_EQ(ShellWord(c.path), reference::ShellWord(c.path)) << c.name;
  }
}

}  // namespace
}  // namespace krohost
