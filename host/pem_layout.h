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

#include "host/base64_grammar.h"

namespace krohost {

// True when `line` (without its line feed) is "-----<word> <label>-----"
// followed by nothing but blanks: space, tab, CR (RFC 7468 allows trailing
// whitespace) and 00 (padding after a last line without its line end).
bool IsPemLine(std::string_view line, std::string_view word, std::string_view label);

// True when `line` is a BEGIN or END line of any label RFC 7468 allows
// (printable ASCII, a hyphen or space only between two other characters),
// followed by blanks alone as above.
bool IsPemMarkerLine(std::string_view line);

// The block of `text` whose BEGIN line is the first, from the PEM header on,
// to carry one of the labels: where its BEGIN line starts, where its body
// (the lines between its BEGIN and END lines) starts and ends, and where
// its END line ends. Without an END line the body and the block run to the
// end of the text. `start` is npos when there is no such block.
struct PemBlock {
  size_t start;
  size_t bodyStart;
  size_t bodyEnd;
  size_t end;
};

// What a PEM text holds besides its one block.
struct PemLayout {
  bool pem = false;  // the text was read as PEM; nothing below is set otherwise
  // BEGIN lines, from the PEM header on, that carry one of the labels.
  size_t labelledBlocks = 0;
  // An octet that no text holds: 01 to 08, 0B, 0C, 0E to 1F or 7F (DER,
  // say). 00, tabs, line ends and every other octet are text.
  bool controlOctet = false;
  // A line that holds "-----BEGIN" or "-----END" and is no marker line
  // alone (IsPemMarkerLine): more on the line than the marker.
  bool markerAndMore = false;
  // A line in the body of the block that holds "-----BEGIN" or "-----END":
  // the body decoder skips an END line and reads a BEGIN line's letters, so
  // nothing of the kind may stand there.
  bool markerInBody = false;
  // The first fault of the block's body (Base64Grammar::Mode::kPemBody),
  // marker lines and the octets of `controlOctet` left to those.
  Base64Fault bodyFault;
  // The block's label: the element of the labels asked for that it carries
  // (empty without a block).
  std::string_view label;
};

struct PemScan {
  PemBlock block;
  PemLayout layout;
};

// The block of `labels` in PEM text `text` whose PEM header is at `pem`,
// and the layout around it, in one pass over the text's lines that looks
// at each octet once.
PemScan ScanPem(std::string_view text, size_t pem, std::span<const std::string_view> labels);

}  // namespace krohost
