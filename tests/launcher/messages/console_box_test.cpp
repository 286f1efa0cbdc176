/*
 * Checks the fixed-width console box, in which every line is 79 code points: a '|' or '+' at each
 * end around 77 columns. FormatBoxLines either centres a caption across the 77 columns or wraps
 * text into lines of at most 74 characters after a three-blank indent. BuildConsoleBox stacks the
 * caption, text, detail and hint between borders and empty lines, and WriteConsoleBox prints that
 * same string to standard output. Widths are counted in UTF-8 code points, so each umlaut takes
 * one column.
 */
#include "launcher/messages/console_box.h"

#include <gtest/gtest.h>

#include "tests/launcher/messages/box_lines.h"

namespace {

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Wrapped(const std::string& text) {
  std::string out;
  FormatBoxLines(text, &out, false);
  return out;
}

// Expected wrapped line: '|', three blanks, the piece, blanks up to 74 characters, then '|'. For
// example, 11 characters get 63 blanks, giving 1+3+11+63+1 = 79.
std::string Line(const std::string& piece, size_t characters) {
  return "|   " + piece + std::string(74 - characters, ' ') + "|";
}

// The padding splits 77 minus the caption length, and when that is odd the extra blank goes on the
// right. An eight-character caption leaves 69, so 34 left and 35 right; sixteen characters leave
// 61, so 30 and 31.
TEST(FormatBoxLines, CentredCaptions) {
  struct Case {
    const char* name;
    std::string text;
    size_t left;
    size_t right;
  } cases[] = {
      {"eight characters: 34 each side plus one", "Korvalis", 34, 35},
      {"odd rest: equal padding", "Korvalis!", 34, 34},
      {"caption of the error box", "Korvalis - Error", 30, 31},
      {"empty", "", 38, 39},
      {"77 characters: no padding", std::string(77, 'x'), 0, 0},
      {"umlauts count as one character each", "Korvalis - Fehler \u00fc\u00fc", 28, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    FormatBoxLines(c.text, &out, true);
    EXPECT_EQ(out, "|" + std::string(c.left, ' ') + c.text + std::string(c.right, ' ') + "|");
    EXPECT_EQ(CodePoints(out), 79u);
  }
}

// Each line takes up to 74 characters and is cut at the last blank within reach, which may sit at
// index 74 itself; the blank is dropped. With no blank, the word is cut hard. For 70 x's, a blank
// and 'yyy zzzz', the blank at index 74 fits, so the line ends after 'yyy'. With 'yyyy' the next
// blank is at index 75, so the cut falls back to the blank at index 70.
TEST(FormatBoxLines, Wrapping) {
  const std::string word74(74, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty text: no line", "", {}},
      {"short text", "Short text.", {Line("Short text.", 11)}},
      {"73 characters", std::string(73, 'b'), {Line(std::string(73, 'b'), 73)}},
      {"exactly the width without a blank: one line and nothing after it", word74,
       {Line(word74, 74)}},
      {"twice the width without a blank: two lines, no empty third", word74 + word74,
       {Line(word74, 74), Line(word74, 74)}},
      {"a word of 80 characters is cut after 74", std::string(80, 'w'),
       {Line(std::string(74, 'w'), 74), Line("wwwwww", 6)}},
      {"cut at a blank at index 74", std::string(70, 'x') + " yyy zzzz",
       {Line(std::string(70, 'x') + " yyy", 74), Line("zzzz", 4)}},
      {"a blank beyond index 74 is out of reach", std::string(70, 'x') + " yyyy zzzz",
       {Line(std::string(70, 'x'), 70), Line("yyyy zzzz", 9)}},
      {"a blank right after 74 characters", word74 + " tail", {Line(word74, 74), Line("tail", 4)}},
      {"line feeds start new lines, an empty paragraph an empty line", "first\n\nsecond",
       {Line("first", 5), Line("", 0), Line("second", 6)}},
      {"a final line feed opens no line", "only\n", {Line("only", 4)}},
      {"umlauts: 74 characters fill one line", Repeat("\u00fc", 74), {Line(Repeat("\u00fc", 74), 74)}},
      {"tab counts as a blank", "a\tb", {Line("a b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = Wrapped(c.text);
    EXPECT_EQ(SplitLines(out), c.lines);
    // The lines are separated by line feeds, but the last line has none.
    EXPECT_TRUE(out.empty() || out.back() != '\n');
    for (const std::string& line : SplitLines(out)) EXPECT_EQ(CodePoints(line), 79u) << line;
  }
}

// Order: border, caption, border, then the general text, detail and hint each followed by an empty
// line, and a closing border. Unlike FormatBoxLines output, the box ends in a line feed.
TEST(ConsoleBox, LayoutOfAllParts) {
  std::string box = BuildConsoleBox("Korvalis - Error", "General.", "Detail.", "Hint.");
  const std::string border = "+" + std::string(77, '-') + "+";
  const std::string empty = "|" + std::string(77, ' ') + "|";
  std::string caption;
  FormatBoxLines("Korvalis - Error", &caption, true);
  std::vector<std::string> expected = {border, caption, border, empty, Line("General.", 8), empty,
                                       Line("Detail.", 7), empty, Line("Hint.", 5), empty, border};
  EXPECT_EQ(SplitLines(box), expected);
  EXPECT_EQ(box.back(), '\n');
}

// Without detail and hint there are seven lines: border, caption, border, empty line, text, empty
// line, border.
TEST(ConsoleBox, DetailAndHintOnlyWhenGiven) {
  std::vector<std::string> lines = SplitLines(BuildConsoleBox("C", "Text.", nullptr, nullptr));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], Line("Text.", 5));
}

// Thirty repeats of a phrase with umlauts wrap over several lines, and the detail holds an empty
// paragraph; every line must still be 79 code points.
TEST(ConsoleBox, LongUtf8TextsKeepTheBorders) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "Gr\u00fc\u00dfe f\u00fcr ";
  std::string box = BuildConsoleBox("Korvalis - Fehler", text.c_str(), "Zeile eins\n\nZeile drei",
                                    nullptr);
  for (const std::string& line : SplitLines(box)) EXPECT_EQ(CodePoints(line), 79u) << line;
}

TEST(ConsoleBox, WrittenToStandardOutputInOnePiece) {
  testing::internal::CaptureStdout();
  WriteConsoleBox("Korvalis - Error", "Text.", nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            BuildConsoleBox("Korvalis - Error", "Text.", nullptr, nullptr));
}

}  // namespace
