#include "host/pem_layout.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace krohost {

namespace {

constexpr std::string_view kDashes = "-----";
constexpr size_t npos = std::string_view::npos;

// Blanks that may follow a marker.
bool OnlyBlanks(std::string_view rest) {
  return rest.find_first_not_of(std::string_view(" \t\r\0", 4)) == npos;
}

// The line of `text` that holds offset `at`: its start and its end (the line
// feed, or the end of the text).
std::pair<size_t, size_t> LineAround(std::string_view text, size_t at) {
  const size_t before = at == 0 ? npos : text.rfind('\n', at - 1);
  const size_t end = text.find('\n', at);
  return {before == npos ? 0 : before + 1, end == npos ? text.size() : end};
}

// RFC 7468 section 3: label = [ labelchar *( ["-" / SP] labelchar ) ],
// labelchar = %x21-2C / %x2E-7E.
bool IsLabel(std::string_view label) {
  bool afterLabelChar = false;
  for (const char c : label) {
    const auto octet = static_cast<unsigned char>(c);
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
  if (close == npos || !OnlyBlanks(line.substr(close + kDashes.size()))) return std::nullopt;
  return line.substr(0, close);
}

// The first BEGIN line, from `from` on, that carries one of `labels`: where
// it starts and ends, and its label; npos as the start when there is none.
struct PemBegin {
  size_t start;
  size_t end;
  std::string_view label;
};
PemBegin NextLabelledBegin(std::string_view text, size_t from,
                           std::span<const std::string_view> labels) {
  for (size_t at = from; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    for (const std::string_view label : labels) {
      if (IsPemLine(line, "BEGIN", label)) return {at, end, label};
    }
    at = end + 1;
  }
  return {npos, text.size(), {}};
}

// The octets no text holds.
constexpr std::array<bool, 256> kNoText = [] {
  std::array<bool, 256> table{};
  for (int c = 0x01; c <= 0x1F; ++c) table[c] = c != '\t' && c != '\n' && c != '\r';
  table[0x7F] = true;
  return table;
}();

bool HoldsControlOctet(std::string_view bytes) {
  for (const char c : bytes) {
    if (kNoText[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// Where "-----BEGIN" or "-----END" first stands at or after `from`; npos
// when nowhere.
size_t NextMarker(std::string_view text, size_t from) {
  for (size_t at = text.find(kDashes, from); at != npos; at = text.find(kDashes, at + 1)) {
    const std::string_view after = text.substr(at + kDashes.size());
    if (after.starts_with("BEGIN") || after.starts_with("END")) return at;
  }
  return npos;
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

PemBlock LabelledPemBlock(std::string_view text, size_t from,
                          std::span<const std::string_view> labels) {
  const PemBegin begin = NextLabelledBegin(text, from, labels);
  if (begin.start == npos) return {npos, npos, npos, npos};
  const size_t bodyStart = std::min(begin.end + 1, text.size());
  for (size_t next = bodyStart; next < text.size();) {
    size_t nextEnd = text.find('\n', next);
    if (nextEnd == npos) nextEnd = text.size();
    if (IsPemLine(text.substr(next, nextEnd - next), "END", begin.label)) {
      return {begin.start, bodyStart, next, std::min(nextEnd + 1, text.size())};
    }
    next = nextEnd + 1;
  }
  return {begin.start, bodyStart, text.size(), text.size()};
}

PemLayout ReadPemLayout(std::string_view text, size_t pem, const PemBlock& block,
                        std::span<const std::string_view> labels) {
  PemLayout layout;
  layout.pem = true;
  for (PemBegin begin = NextLabelledBegin(text, pem, labels); begin.start != npos;
       begin = NextLabelledBegin(text, begin.end + 1, labels)) {
    ++layout.labelledBlocks;
  }
  layout.controlOctet = HoldsControlOctet(text);
  // Every line that holds a marker, each looked at once: the walk goes on
  // after the line's end.
  for (size_t at = NextMarker(text, 0); at != npos; at = NextMarker(text, at)) {
    const auto [start, end] = LineAround(text, at);
    if (!IsPemMarkerLine(text.substr(start, end - start))) layout.markerAndMore = true;
    if (block.start != npos && start >= block.bodyStart && start < block.bodyEnd) {
      layout.markerInBody = true;
    }
    at = end;
  }
  return layout;
}

}  // namespace krohost
