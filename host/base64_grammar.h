// The grammar of Base64 text that every reader reads alike: the body of a
// PEM block, or a file of Base64 text. It holds the Base64 alphabet (A-Z,
// a-z, 0-9, "+", "/"), blanks (space, tab, CR) and line ends, and "=" only
// as the one or two characters that complete the last group of four. Any
// other octet is skipped by the body decoder and not by another reader (the
// body decoder reads past 00, openssl stops there); "=" inside the text
// ends the Base64 to `base64 -d`, which reads on as a second text, and is
// skipped by the body decoder. A last character no octet is made of is read
// by neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace krohost {

struct Base64Fault {
  enum class Kind {
    kNone,
    kOctet,           // `octet` on `line`: 00, a printable other than Base64, 80 to FF
    kPadding,         // "=" on `line` that pads no last group (inside, or too many)
    kEmptyLine,       // `line` is empty, between lines of Base64 (of a body: after its first)
    kBlankLine,       // `line` holds blanks alone, as kEmptyLine
    kLoneCharacter,   // the Base64 ends with a character of a group of one
    kLeadingBlanks,   // `line`, after a body's first, opens with 254 or more blanks
  };
  Kind kind = Kind::kNone;
  unsigned char octet = 0;
  size_t line = 0;  // of the text, from 1
};

// openssl reads a line in pieces of this many octets, each a line of its own.
inline constexpr size_t kLinePiece = 254;
// A body line that opens with this many blanks is to openssl an empty line
// (the end of headers) and the rest a line of its own.
inline constexpr size_t kBlankPiece = kLinePiece;

// The grammar fed a text's lines in order.
class Base64Grammar {
 public:
  enum class Mode {
    // The body of a PEM block: a first line of blanks alone is allowed, any
    // later one is a fault, and so is a later line that opens with
    // kBlankPiece blanks.
    kPemBody,
    // A file of Base64 text: lines of blanks alone are allowed before the
    // first line of Base64 and after the last, not between two.
    kText,
  };
  explicit Base64Grammar(Mode mode) : mode_(mode) {}

  // Reads `line` (without its line feed), line `number` of its text, and
  // returns its octets' classes (octet_class), OR-ed. Octets that no text
  // holds (octet_class::kNoText) are passed over: the reader of the whole
  // text refuses those.
  uint8_t Line(std::string_view line, size_t number);

  // The first fault, once every line is read.
  Base64Fault Finish();

 private:
  void Fault(Base64Fault::Kind kind, unsigned char octet, size_t line);
  void Octets(std::string_view line, size_t number);

  Mode mode_;
  Base64Fault fault_;
  size_t lines_ = 0;              // lines read
  bool data_ = false;             // a line of more than blanks was read
  Base64Fault pendingBlank_;      // of text: a blank line after data, a fault if data follows
  uint64_t characters_ = 0;
  uint64_t padding_ = 0;
  size_t paddingLine_ = 0;
  size_t lastCharacterLine_ = 0;
};

// The first fault of a file of Base64 text against the grammar
// (Mode::kText).
Base64Fault Base64TextFault(std::string_view text);

}  // namespace krohost
