#include "host/pem_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace krohost {

namespace {

constexpr std::string_view kDashes = "-----";
constexpr size_t npos = std::string_view::npos;

// Blanks that may follow a marker.
bool OnlyBlanks(std::string_view rest) {
  return rest.find_first_not_of(std::string_view(" \t\r\0", 4)) == npos;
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

// True when "-----BEGIN" or "-----END" stands anywhere in `line`. Each
// find starts one past the last, so a line of hyphens costs its length.
bool HoldsMarker(std::string_view line) {
  for (size_t at = line.find(kDashes); at != npos; at = line.find(kDashes, at + 1)) {
    const std::string_view after = line.substr(at + kDashes.size());
    if (after.starts_with("BEGIN") || after.starts_with("END")) return true;
  }
  return false;
}

bool IsBase64Character(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '+' || c == '/';
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The grammar of a block's body, fed its lines in order (PemBodyFault).
class BodyGrammar {
 public:
  void Line(std::string_view line, size_t number) {
    if (fault_.kind != PemBodyFault::Kind::kNone) return;
    const bool blanksAlone =
        std::all_of(line.begin(), line.end(), [](char c) { return IsBlank(c); });
    if (blanksAlone) {
      if (lines_++ > 0) {
        Fault(line.empty() ? PemBodyFault::Kind::kEmptyLine : PemBodyFault::Kind::kBlankLine, 0,
              number);
      }
      return;
    }
    ++lines_;
    for (const char c : line) {
      const auto octet = static_cast<unsigned char>(c);
      if (IsBase64Character(octet)) {
        // Base64 after padding: the padding stood in the middle.
        if (padding_ > 0) return Fault(PemBodyFault::Kind::kPadding, 0, paddingLine_);
        ++characters_;
        lastCharacterLine_ = number;
      } else if (octet == '=') {
        if (padding_++ == 0) paddingLine_ = number;
      } else if (!IsBlank(octet) && !kNoText[octet]) {
        return Fault(PemBodyFault::Kind::kOctet, octet, number);
      }
    }
  }

  // The fault, once every line is read: padding is right only where it
  // completes the last group.
  PemBodyFault Finish() {
    if (fault_.kind != PemBodyFault::Kind::kNone) return fault_;
    if (characters_ % 4 == 1) {
      Fault(PemBodyFault::Kind::kLoneCharacter, 0, lastCharacterLine_);
    } else if (padding_ > 0 && (characters_ % 4 == 0 || (characters_ + padding_) % 4 != 0)) {
      Fault(PemBodyFault::Kind::kPadding, 0, paddingLine_);
    }
    return fault_;
  }

 private:
  void Fault(PemBodyFault::Kind kind, unsigned char octet, size_t line) {
    fault_ = {kind, octet, line};
  }

  PemBodyFault fault_;
  size_t lines_ = 0;
  uint64_t characters_ = 0;
  uint64_t padding_ = 0;
  size_t paddingLine_ = 0;
  size_t lastCharacterLine_ = 0;
};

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
  BodyGrammar body;
  size_t number = 0;
  for (size_t at = 0; at < text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    const bool inBody = block.start != npos && at >= block.bodyStart && at < block.bodyEnd;
    if (!layout.controlOctet && HoldsControlOctet(line)) layout.controlOctet = true;
    if (HoldsMarker(line)) {
      if (!IsPemMarkerLine(line)) layout.markerAndMore = true;
      if (inBody) layout.markerInBody = true;
      if (at >= pem) {
        const std::optional<std::string_view> label = MarkerLabel(line, "BEGIN");
        if (label && std::find(labels.begin(), labels.end(), *label) != labels.end()) {
          ++layout.labelledBlocks;
        }
      }
    }
    if (inBody) body.Line(line, number + 1);
    at = end + 1;
  }
  if (block.start != npos) layout.bodyFault = body.Finish();
  return layout;
}

}  // namespace krohost
