// The text box that stands in for the message dialog on a console: 79
// columns, framed by "+", "-" and "|", written to standard output.
//
//   +-----------------------------------------------------------------------------+
//   |                              Korvalis - Error                               |
//   +-----------------------------------------------------------------------------+
//   |                                                                             |
//   |   The Korvalis configuration could not be started.                          |
//   |                                                                             |
//   +-----------------------------------------------------------------------------+
//
// Widths count characters (UTF-8 code points), not bytes.
#pragma once

#include <string>

inline constexpr size_t KRO_BOX_WIDTH = 79;
// Characters of text on a wrapped line, after the "|   " margin.
inline constexpr size_t KRO_BOX_TEXT_WIDTH = 74;

// Centred: one line, the text between "|" and "|" with equal padding (one
// more blank on the right when the text leaves an odd number); a text of more
// than 77 characters goes unpadded. Wrapped: lines of "|   " + at most 74
// characters padded to 74 + "|", cut at the last blank within the first 75
// characters of the rest, else after 74 characters; a line feed in the text
// starts a new line (an empty line for an empty paragraph). The lines are
// joined by line feeds, with none after the last; an empty text gives none.
void FormatBoxLines(const std::string& text, std::string* out, bool centred);

// The whole box: border, caption (centred), border, empty line, the text and
// each of detail and hint that is given (wrapped, each followed by an empty
// line), border; every line ended by a line feed.
std::string BuildConsoleBox(const char* caption, const char* text, const char* detail,
                            const char* hint);

// Writes BuildConsoleBox to standard output in one piece and flushes it.
void WriteConsoleBox(const char* caption, const char* text, const char* detail, const char* hint);
