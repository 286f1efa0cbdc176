// Text taken from an input, made safe to print on a terminal outside the
// XML: a field's value or a name quoted in a message must not move the
// cursor, clear the screen, set the window title or reorder what follows,
// and a quoted one must not end its quotes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace krohost {

// `bytes` with every control character (C0, DEL and the C1 range U+0080 to
// U+009F, which terminals also obey), every character that reorders the
// text after it (bidirectional controls, U+2028 and U+2029) and every octet
// that is not part of well-formed UTF-8 written as \xHH (of each octet of a
// character), and the backslash as \\, so that an escape is told apart from
// the same four characters in the text; the rest of printable UTF-8 stays as
// it is. Runs of printable ASCII are copied whole: only the octets outside
// 20-7E and the backslash are looked at one by one.
std::string VisibleText(std::string_view bytes);

// VisibleText(bytes) written to `stream` as it is made, so that a value of
// the input's size is not held a second time to be shown. A failed write is
// the stream's to report (its error flag).
void WriteVisibleText(std::string_view bytes, std::FILE* stream);

// `text` as a message quotes it: through VisibleText, with `"` written as
// \", between double quotes, so that nothing in it ends the quotes.
std::string QuotedText(std::string_view text);

// Octets that are no text (a line found in DER) as a message quotes them:
// in printable ASCII alone, every octet outside 20-7E as \xHH and `"` and
// `\` after a backslash, between double quotes.
std::string QuotedOctets(std::string_view octets);

// A file as messages name it: "standard input" for "-", any other name
// through VisibleText.
std::string ShownFileName(std::string_view path);

// A file's name as one word of a bash command line that a user can type
// from a message: as it is when no shell reads any of its characters apart,
// in single quotes otherwise, and, where VisibleText escapes octets, as
// bash's $'...', which reads the escapes back. A name that begins with "-"
// is given as "./-...", so that no command takes it for an option.
std::string ShellWord(std::string_view path);

}  // namespace krohost
