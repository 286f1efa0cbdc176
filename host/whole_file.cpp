#include "host/whole_file.h"

#include <algorithm>
#include <cstdint>

#include "host/visible_text.h"
#include "kernel/core/hex_text.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

using Kind = WholeFileFault::Kind;

// Of the PEM that a file's Base64 decodes to, the faults are that PEM's.
bool PemInBase64(const InputLayout& layout) { return layout.base64 && layout.pem.pem; }

// What a fault of Base64 text says after "holds": of a PEM block's body
// (`label`), where it stands in the block.
std::string GrammarFaultText(const Base64Fault& fault, const InputLayout& layout,
                             std::string_view label) {
  using Fault = Base64Fault::Kind;
  if (fault.kind == Fault::kNone) return {};
  const bool body = !label.empty();
  std::string line = "line " + std::to_string(fault.line);
  if (body && PemInBase64(layout)) line += " of the PEM";
  std::string what;
  switch (fault.kind) {
    case Fault::kNone:
      break;
    case Fault::kOctet: {
      std::string hex;
      Krnl::AssignHex(std::string_view(reinterpret_cast<const char*>(&fault.octet), 1), hex);
      what = "an octet that is no Base64 (0x" + hex + ", " + line + ")";
      break;
    }
    case Fault::kPadding:
      what = "\"=\" that is no padding at the end of the Base64 (" + line + ")";
      break;
    case Fault::kEmptyLine:
      what = "an empty line (" + line + ")";
      break;
    case Fault::kBlankLine:
      what = "a line of blanks alone (" + line + ")";
      break;
    case Fault::kLoneCharacter:
      what = "a last Base64 character that makes no octet (" + line + ")";
      break;
    case Fault::kLeadingBlanks:
      what = "a line that opens with " + std::to_string(kBlankPiece) + " or more blanks (" +
             line + ")";
      break;
  }
  if (body) return " holds " + what + " in the body of its " + std::string(label) + " block";
  const bool between = fault.kind == Fault::kEmptyLine || fault.kind == Fault::kBlankLine;
  return " holds " + what + (between ? " between lines of Base64" : "");
}

// " holds ..." of the PEM, said of the file or of what its Base64 decodes to.
std::string OfPem(const InputLayout& layout, const std::string& holds) {
  return PemInBase64(layout) ? " is Base64 of PEM that" + holds : holds;
}

// The elements at the start of `der`: the first, of any constructed tag,
// then SEQUENCEs one after another up to `most` in all; and whether
// anything but padding (00, tab, line ends, space) follows the last. No
// elements when the first is none that ends within `der`.
struct ElementRun {
  uint64_t count = 0;
  bool dataAfter = false;
};
ElementRun ElementsOf(std::string_view der, uint64_t most) {
  ElementRun run;
  uint64_t at = Krnl::FirstElementEnd(der.data(), static_cast<int64_t>(der.size()));
  if (at == 0) return run;
  run.count = 1;
  while (at < der.size()) {
    if (run.count < most && der[at] == '\x30') {
      const uint64_t length =
          Krnl::FirstElementEnd(der.data() + at, static_cast<int64_t>(der.size() - at));
      if (length != 0) {
        ++run.count;
        at += length;
        continue;
      }
    }
    run.dataAfter = der.substr(at).find_first_not_of(std::string_view("\0\t\n\r ", 5)) !=
                    std::string_view::npos;
    break;
  }
  return run;
}

// True when the item stands in a block of its settingsLabel.
bool InSettingsBlock(const InputLayout& layout, const WholeFileItem& item) {
  return !item.settingsLabel.empty() && layout.pem.pem && layout.pem.label == item.settingsLabel;
}

// The octets a PEM reader strips from the end of a line before it looks
// for the closing dashes: openssl compares them as signed chars with a
// blank, so 80 to FF go with 00 to 20.
bool StrippedAtLineEnd(char c) {
  const auto octet = static_cast<unsigned char>(c);
  return octet <= 0x20 || octet >= 0x80;
}

}  // namespace

std::string DerBeginLine(std::string_view der, const WholeFileItem& item) {
  size_t first = std::string_view::npos;
  std::string line;
  for (const std::string_view label : item.readLabels) {
    const std::string head = "-----BEGIN " + std::string(label);
    for (size_t at = der.find(head); at != std::string_view::npos && at < first;
         at = der.find(head, at + 1)) {
      const std::string_view after = der.substr(at + head.size());
      if (after.starts_with("-----")) {
        first = at;
        line = head + "-----";
      } else if (after.starts_with('\0')) {
        // openssl reads a line in pieces of 254 octets, strips its end and
        // takes the name up to its first 00: this line as it reads it.
        std::string_view piece = der.substr(at, kLinePiece);
        piece = piece.substr(0, piece.find('\n'));
        size_t end = piece.size();
        while (end > head.size() + 1 && StrippedAtLineEnd(piece[end - 1])) --end;
        first = at;
        line = std::string(piece.substr(0, end));
      }
    }
  }
  return line;
}

std::string ShownDerBeginLine(std::string_view line) {
  // A line openssl opens ends in the closing dashes; one it does not is DER
  // up to the end of its piece, of which a few octets show where it is.
  constexpr size_t kOctetsShown = 8;
  const size_t label = line.find('\0');
  if (line.ends_with("-----") || label == std::string_view::npos ||
      line.size() - label - 1 <= kOctetsShown) {
    return QuotedOctets(line);
  }
  return QuotedOctets(line.substr(0, label + 1 + kOctetsShown)) + "...";
}

WholeFileFault LayoutFault(const InputLayout& layout, const WholeFileItem& item) {
  if (layout.base64 && layout.base64Fault.kind != Base64Fault::Kind::kNone) {
    return {Kind::kLayout, GrammarFaultText(layout.base64Fault, layout, {}), true};
  }
  const PemLayout& pem = layout.pem;
  if (!pem.pem) return {};
  // What a reader of PEM reads apart from the body decoder: octets no text
  // holds, more than a marker on a marker's line, a marker line in the body
  // (the decoder skips an END line and reads a BEGIN line's letters), and
  // what else the body holds but Base64.
  std::string holds;
  if (pem.controlOctet) {
    holds = PemInBase64(layout) ? " is Base64 of PEM that holds data that is no text"
                                : " is PEM but holds data that is no text";
    return {Kind::kLayout, holds};
  }
  // The block's own label: a certificate may stand in a block of another.
  const std::string_view label = pem.label.empty() ? item.label() : pem.label;
  if (pem.markerAndMore) {
    holds = " holds a line with more than a PEM marker on it";
  } else if (pem.markerInBody) {
    holds = " holds a PEM marker line in the body of its " + std::string(label) + " block";
  } else {
    holds = GrammarFaultText(pem.bodyFault, layout, label);
  }
  if (holds.empty()) return {};
  return {Kind::kLayout, OfPem(layout, holds)};
}

WholeFileFault LayoutOrCountFault(const InputLayout& layout, std::string_view der,
                                  const WholeFileItem& item) {
  WholeFileFault fault = LayoutFault(layout, item);
  if (fault.kind != Kind::kNone) return fault;
  const PemLayout& pem = layout.pem;
  uint64_t items = pem.labelledBlocks;
  // Of PEM without a block of the labels, the fault is that.
  if (item.countsElements && !InSettingsBlock(layout, item) && (!pem.pem || items == 1)) {
    items = std::max(items, ElementsOf(der, UINT64_MAX).count);
  }
  if (items < 2) return {};
  return {Kind::kBlocks,
          OfPem(layout, " holds " + std::to_string(items) + " " + std::string(item.noun) + "s")};
}

WholeFileFault WholeFileFaultOf(const InputLayout& layout, std::string_view der,
                                const WholeFileItem& item) {
  WholeFileFault fault = LayoutOrCountFault(layout, der, item);
  if (fault.kind != Kind::kNone) return fault;
  const PemLayout& pem = layout.pem;
  const std::string noun(item.noun);
  // After the item, its settings where its block's label allows them; any
  // other element is counted above, or is data after it.
  const bool settingsBlock = InSettingsBlock(layout, item);
  const ElementRun run = ElementsOf(der, settingsBlock ? 2 : 1);
  if (run.dataAfter) return {Kind::kDataAfter, OfPem(layout, " holds data after its " + noun)};
  fault.settings = settingsBlock && run.count == 2;
  if (!pem.pem) {
    const std::string begin = DerBeginLine(der, item);
    if (!begin.empty()) {
      return {Kind::kDerBegin, " holds " + ShownDerBeginLine(begin) + " in its DER"};
    }
    return {};
  }
  if (pem.labelledBlocks == 0) {
    return {Kind::kNoBlock, OfPem(layout, " holds no " + std::string(item.label()) + " block")};
  }
  return fault;
}

}  // namespace krohost
