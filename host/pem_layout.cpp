/*
 * Scans text line by line for the first PEM block at or after offset `pem` whose BEGIN label is
 * one of `labels`, and records its offsets and how the text around it is laid out. MarkerLabel
 * parses a marker line and IsLabel checks the label's grammar. HoldsMarker is only consulted for
 * lines that contain a hyphen. Lines inside the block go to a Base64Grammar, and its verdict is
 * taken once the scan ends.
 */
#include "host/pem_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "host/octet_class.h"

namespace krohost {

namespace {

constexpr std::string_view kDashes = "-----";
constexpr size_t npos = std::string_view::npos;

// Blanks that may follow a marker.
bool OnlyBlanks(std::string_view rest) {
  // The explicit length of 4 keeps the NUL octet in the set, since a view built from the literal
  // alone would stop before it.
  return rest.find_first_not_of(std::string_view(" \t\r\0", 4)) == npos;
}

// RFC 7468 section 3: label = [ labelchar *( ["-" / SP] labelchar ) ],
// labelchar = %x21-2C / %x2E-7E.
bool IsLabel(std::string_view label) {
  bool afterLabelChar = false;
  for (const char c : label) {
    const auto octet = static_cast<unsigned char>(c);
    // A hyphen or space must follow a label character, so "A--B", "-A" and "A -B" fail, and a
    // trailing one fails at the return below.
    if (octet == '-' || octet == ' ') {
      if (!afterLabelChar) return false;
      afterLabelChar = false;
    } else if (octet >= 0x21 && octet <= 0x7E) {
      afterLabelChar = true;
    } else {
      return false;
    }
  }
  return label.empty() || afterLabelChar;
}

// The label of `line` when it is "-----<word> <label>-----" followed by
// blanks alone. The label ends at the first five hyphens: a label holds no
// two in a row.
std::optional<std::string_view> MarkerLabel(std::string_view line, std::string_view word) {
  if (!line.starts_with(kDashes)) return std::nullopt;
  line.remove_prefix(kDashes.size());
  if (!line.starts_with(word)) return std::nullopt;
  line.remove_prefix(word.size());
  if (!line.starts_with(' ')) return std::nullopt;
  line.remove_prefix(1);
  const size_t close = line.find(kDashes);
  // "-----BEGIN CERTIFICATE-----\r" yields "CERTIFICATE", while "-----BEGIN X----- junk" yields
  // nothing because 'j' is not a blank.
  if (close == npos || !OnlyBlanks(line.substr(close + kDashes.size()))) return std::nullopt;
  return line.substr(0, close);
}

// True when "-----BEGIN" or "-----END" stands anywhere in `line`. Each
// find starts one past the last, so a line of hyphens costs its length.
bool HoldsMarker(std::string_view line) {
  for (size_t at = line.find(kDashes); at != npos; at = line.find(kDashes, at + 1)) {
    const std::string_view after = line.substr(at + kDashes.size());
    if (after.starts_with("BEGIN") || after.starts_with("END")) return true;
  }
  return false;
}

}  // namespace

bool IsPemLine(std::string_view line, std::string_view word, std::string_view label) {
  const std::optional<std::string_view> found = MarkerLabel(line, word);
  return found && *found == label;
}

bool IsPemMarkerLine(std::string_view line) {
  for (const std::string_view word : {"BEGIN", "END"}) {
    if (const std::optional<std::string_view> label = MarkerLabel(line, word)) {
      return IsLabel(*label);
    }
  }
  return false;
}

PemScan ScanPem(std::string_view text, size_t pem, std::span<const std::string_view> labels) {
  PemScan scan{{npos, npos, npos, npos}, {}};
  PemBlock& block = scan.block;
  PemLayout& layout = scan.layout;
  layout.pem = true;
  Base64Grammar body(Base64Grammar::Mode::kPemBody);
  std::string_view label;  // the block's, once its BEGIN line is read
  enum class At { kBefore, kBody, kAfter } state = At::kBefore;
  size_t number = 0;
  // `number` is the 1-based line number handed to the body grammar.
  for (size_t at = 0; at < text.size();) {
    ++number;
    const void* feed = std::memchr(text.data() + at, '\n', text.size() - at);
    const size_t end =
        feed == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(feed) - text.data());
    const std::string_view line = text.substr(at, end - at);
    uint8_t classes = 0;
    // Only an END line carrying the block's own label closes it; any other marker inside the body
    // is fed to the grammar as a body line.
    if (state == At::kBody && line.starts_with(kDashes) && IsPemLine(line, "END", label)) {
      block.bodyEnd = at;
      // The min keeps `end` within the text when the last line has no line feed.
      block.end = std::min(end + 1, text.size());
      state = At::kAfter;
      classes = octet_class::OfLine(line);
    } else if (state == At::kBody) {
      classes = body.Line(line, number);
    } else {
      classes = octet_class::OfLine(line);
    }
    if ((classes & octet_class::kNoText) != 0) layout.controlOctet = true;
    // The hyphen class gates HoldsMarker, so most lines skip the search. Every listed-label BEGIN
    // line is counted, but only the first one opens the block.
    if ((classes & octet_class::kDash) != 0 && HoldsMarker(line)) {
      if (!IsPemMarkerLine(line)) layout.markerAndMore = true;
      if (state == At::kBody) layout.markerInBody = true;
      const std::optional<std::string_view> begin =
          at >= pem ? MarkerLabel(line, "BEGIN") : std::nullopt;
      const auto labelled =
          begin ? std::find(labels.begin(), labels.end(), *begin) : labels.end();
      if (labelled != labels.end()) {
        ++layout.labelledBlocks;
        if (state == At::kBefore) {
          block.start = at;
          block.bodyStart = std::min(end + 1, text.size());
          label = *labelled;
          state = At::kBody;
        }
      }
    }
    at = end + 1;
  }
  // A block with no matching END line runs to the end of the text.
  if (state == At::kBody) block.bodyEnd = block.end = text.size();
  if (block.start != npos) {
    // The grammar's fault is taken only when a block was opened.
    layout.bodyFault = body.Finish();
    layout.label = label;
  }
  return scan;
}

}  // namespace krohost
