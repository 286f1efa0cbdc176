/*
 * Lays text out in the fixed-width framed box used for console messages. FormatBoxLines turns a
 * string into framed lines, either one centred line or paragraphs wrapped through WrapParagraph.
 * BuildConsoleBox stacks the borders, caption and wrapped sections into one string, which
 * WriteConsoleBox sends to standard output. Widths are counted in characters through
 * CharacterStarts, and no state is kept between calls.
 */
#include "launcher/messages/console_box.h"

#include <cstdio>
#include <vector>

namespace {

// Byte offsets of the characters of `text`, plus its end. A byte that is not
// a UTF-8 continuation byte starts a character.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    // The i == 0 test makes the first byte a start even when it is a continuation byte, so
    // starts[0] is always 0. For example, the bytes C3 BC 21 give {0, 2} before the end is
    // appended.
    if (i == 0 || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  // The end sentinel makes starts[k+1] - starts[k] the byte length of character k and size() - 1
  // the character count. An empty string gives {0}, which is a count of 0.
  starts.push_back(text.size());
  return starts;
}

size_t CharacterCount(const std::string& text) { return CharacterStarts(text).size() - 1; }

void AppendLine(std::string* out, const std::string& line) {
  if (!out->empty()) out->push_back('\n');
  out->append(line);
}

std::string WrappedLine(const std::string& piece, size_t characters) {
  std::string line = "|   ";
  line += piece;
  // A piece longer than 74 characters gets no padding, so its right bar shifts. WrapParagraph
  // never passes such a piece.
  if (characters < KRO_BOX_TEXT_WIDTH) line.append(KRO_BOX_TEXT_WIDTH - characters, ' ');
  line += "|";
  return line;
}

void WrapParagraph(const std::string& paragraph, std::string* out) {
  if (paragraph.empty()) {
    // An empty paragraph still yields one framed blank line, so blank lines in the text survive.
    AppendLine(out, WrappedLine("", 0));
    return;
  }
  std::vector<size_t> starts = CharacterStarts(paragraph);
  size_t total = starts.size() - 1;
  size_t first = 0;  // character index where the rest begins
  // Any rest of 74 characters or more goes through the blank search, even one that would fit. An
  // exactly-74-character rest with no blank becomes one full line and ends the loop with first ==
  // total.
  while (total - first >= KRO_BOX_TEXT_WIDTH) {
    size_t cut = first + KRO_BOX_TEXT_WIDTH;  // exclusive end of the piece
    size_t next = cut;                        // where the rest goes on
    // The search starts at offset 74, one past a full line, so a blank right after 74 characters
    // gives a full line and is dropped. j > first never cuts at offset 0, which would give an
    // empty line. j < total keeps the test off the end.
    for (size_t j = first + KRO_BOX_TEXT_WIDTH; j > first; --j) {
      if (j < total && paragraph[starts[j]] == ' ') {
        cut = j;
        next = j + 1;
        break;
      }
    }
    AppendLine(out, WrappedLine(paragraph.substr(starts[first], starts[cut] - starts[first]),
                                cut - first));
    first = next;
  }
  // What is left here is shorter than 74 characters. Nothing is added when the loop consumed
  // everything.
  if (first < total) {
    AppendLine(out, WrappedLine(paragraph.substr(starts[first]), total - first));
  }
}

// Border and EmptyLine end with a line feed. FormatBoxLines output does not, so callers add one
// after it.
std::string Border() { return "+" + std::string(KRO_BOX_WIDTH - 2, '-') + "+\n"; }
std::string EmptyLine() { return "|" + std::string(KRO_BOX_WIDTH - 2, ' ') + "|\n"; }

void AppendWrapped(std::string* box, const char* text) {
  std::string lines;
  FormatBoxLines(text, &lines, false);
  // Empty text yields no lines, only the empty separator line.
  if (!lines.empty()) *box += lines + "\n";
  *box += EmptyLine();
}

}  // namespace

void FormatBoxLines(const std::string& text, std::string* out, bool centred) {
  out->clear();
  if (centred) {
    size_t length = CharacterCount(text);
    // There are 77 columns between the bars. A 20-character caption gets pad (77 - 20) / 2 = 28,
    // and 20 + 56 + 1 = 77 < 78 adds one blank, giving 79 columns. At 78 characters or more pad is
    // 0, which avoids unsigned underflow.
    size_t pad = length < KRO_BOX_WIDTH - 1 ? (KRO_BOX_WIDTH - 2 - length) / 2 : 0;
    std::string line = "|" + std::string(pad, ' ') + text + std::string(pad, ' ');
    if (length + 2 * pad + 1 < KRO_BOX_WIDTH - 1) line += ' ';
    *out = line + "|";
    return;
  }
  if (text.empty()) return;
  // Paragraphs at line feeds; a tab counts as one blank, a carriage return
  // before a line feed is dropped; a final line feed opens no paragraph.
  std::string paragraph;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A carriage return is dropped only before a line feed. A lone one is kept as a byte.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n') {
      WrapParagraph(paragraph, out);
      paragraph.clear();
      // "a\n" gives one line, while "a\n\n" gives two, the second one blank.
      if (i + 1 == text.size()) return;
      continue;
    }
    paragraph.push_back(c == '\t' ? ' ' : c);
  }
  WrapParagraph(paragraph, out);
}

std::string BuildConsoleBox(const char* caption, const char* text, const char* detail,
                            const char* hint) {
  std::string box = Border();
  std::string line;
  // A NULL caption becomes a line of blanks between the bars.
  FormatBoxLines(caption != nullptr ? caption : "", &line, true);
  box += line + "\n";
  box += Border();
  box += EmptyLine();
  AppendWrapped(&box, text != nullptr ? text : "");
  // The main text always gets a section, even when empty. Detail and hint get one only when
  // non-NULL.
  if (detail != nullptr) AppendWrapped(&box, detail);
  if (hint != nullptr) AppendWrapped(&box, hint);
  box += Border();
  return box;
}

void WriteConsoleBox(const char* caption, const char* text, const char* detail,
                     const char* hint) {
  std::string box = BuildConsoleBox(caption, text, detail, hint);
  // The box is written with one fwrite so it appears in one piece, and flushed so it shows at
  // once.
  std::fwrite(box.data(), 1, box.size(), stdout);
  std::fflush(stdout);
}
