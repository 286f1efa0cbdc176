// The layout of a PEM text (RFC 7468) around the block a command reads: the
// blocks of the wanted labels, and what would keep part of the file out of
// what is read of it. A question about the file (is this serial revoked?)
// is answered only when every octet of it is read into the answer, is
// padding, or is explanatory text outside the block: a list hidden on a
// marker line, in a line the decoder skips or beside the block as DER would
// otherwise go unseen.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace krohost {

// True when `line` (without its line feed) is "-----<word> <label>-----"
// followed by nothing but blanks: space, tab, CR (RFC 7468 allows trailing
// whitespace) and 00 (padding after a last line without its line end).
bool IsPemLine(std::string_view line, std::string_view word, std::string_view label);

// True when `line` is a BEGIN or END line of any label RFC 7468 allows
// (printable ASCII, a hyphen or space only between two other characters),
// followed by blanks alone as above.
bool IsPemMarkerLine(std::string_view line);

// The first block of `text`, from `from` on, whose BEGIN line carries one of
// `labels`: where its BEGIN line starts, where its body (the lines between
// its BEGIN and END lines) starts and ends, and where its END line ends.
// Without an END line the body and the block run to the end of the text.
// `start` is npos when there is no such block.
struct PemBlock {
  size_t start;
  size_t bodyStart;
  size_t bodyEnd;
  size_t end;
};
PemBlock LabelledPemBlock(std::string_view text, size_t from,
                          std::span<const std::string_view> labels);

// The first octet or line of a block's body, from the end of its BEGIN line
// to the start of its END line, that Base64 readers would not all read
// alike. The body holds the Base64 alphabet (A-Z, a-z, 0-9, "+", "/"),
// blanks (space, tab, CR) and line ends, and "=" only as the padding that
// completes the last group of four. Any other octet a decoder would skip
// and another reader would not: the body decoder reads past 00, openssl
// stops there. A line of blanks alone after the first line of the body
// ends headers to openssl and is skipped by the decoder. A last character
// that no octet is made of is read by neither.
struct PemBodyFault {
  enum class Kind {
    kNone,
    kOctet,          // `octet` on `line`: 00, a printable other than Base64, 80 to FF
    kPadding,        // "=" on `line` that pads no last group (in a line, or too many)
    kEmptyLine,      // `line` is empty, after the first line of the body
    kBlankLine,      // `line` holds blanks alone, after the first line of the body
    kLoneCharacter,  // the body's Base64 ends with a character of a group of one
  };
  Kind kind = Kind::kNone;
  unsigned char octet = 0;
  size_t line = 0;  // of the text, from 1
};

// What a PEM text holds besides its one block (the first of `labels`).
struct PemLayout {
  bool pem = false;  // the text was read as PEM; nothing below is set otherwise
  // BEGIN lines, from the first PEM header on, that carry one of the labels.
  size_t labelledBlocks = 0;
  // An octet that no text holds anywhere in the file: 01 to 08, 0B, 0C, 0E
  // to 1F or 7F (DER, say). 00, tabs, line ends and every other octet are
  // text.
  bool controlOctet = false;
  // A line that holds "-----BEGIN" or "-----END" and is no marker line
  // alone (IsPemMarkerLine): more on the line than the marker.
  bool markerAndMore = false;
  // A line in the body of the labelled block that holds "-----BEGIN" or
  // "-----END": the body decoder skips an END line and reads a BEGIN line's
  // letters, so nothing of the kind may stand there.
  bool markerInBody = false;
  // The first fault of the labelled block's body, marker lines and the
  // octets of `controlOctet` left to those.
  PemBodyFault bodyFault;
};

// The layout of PEM text `text` whose PEM header is at `pem` and whose block
// of `labels` is `block` (LabelledPemBlock; none: no block has one of
// them). One pass over the text, line by line.
PemLayout ReadPemLayout(std::string_view text, size_t pem, const PemBlock& block,
                        std::span<const std::string_view> labels);

}  // namespace krohost
