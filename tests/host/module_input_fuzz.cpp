// Fuzz target of what kro-host hands a decoder module of a file
// (CertificateInput): DER as it is, the block of a PEM file with the wanted
// label (a byte order mark before PEM dropped), and Base64 text decoded and
// read again as DER or PEM, but never as Base64 again. What comes out must
// be what the plain copying form below gives, and the layout (the Base64
// text's fault, the PEM layout of the file or of what its Base64 decodes
// to) what a walk over every line finds, each rule looked at on its own.
// Of a certificate's or a list's file, a second item told is the count of
// its BEGIN lines or, of a certificate's DER, of its SEQUENCEs.
//
// The first input byte picks the labels (its two low bits: certificate,
// CRL, the first block, private key); the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/input_doors.h"
#include "host/whole_file.h"
#include "kernel/input/der_loader.h"

namespace {

using Fault = krohost::Base64Fault;
using Kind = krohost::Base64Fault::Kind;
constexpr size_t npos = std::string::npos;

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool LooksLikeBase64(const std::string& text) {
  bool any = false;
  for (const unsigned char c : text) {
    if (Base64Value(c) >= 0) {
      any = true;
    } else if (c != '=' && c != '\n' && !IsSpace(static_cast<char>(c))) {
      return false;
    }
  }
  return any;
}

// Every character outside the alphabet skipped; a last group of two or
// three characters gives its one or two octets, a lone one none.
std::string DecodeBase64(const std::string& text) {
  std::string out;
  uint32_t accumulator = 0;
  int bitsHeld = 0;
  for (const unsigned char c : text) {
    const int value = Base64Value(c);
    if (value < 0) continue;
    accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
    bitsHeld += 6;
    if (bitsHeld >= 8) {
      bitsHeld -= 8;
      out.push_back(static_cast<char>((accumulator >> bitsHeld) & 0xFF));
    }
  }
  return out;
}

struct Line {
  size_t start;  // of its first octet in the text
  size_t next;   // past its line feed (the text's end without one)
  std::string_view text;
};

std::vector<Line> LinesOf(std::string_view text) {
  std::vector<Line> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t feed = text.find('\n', at);
    const size_t end = feed == npos ? text.size() : feed;
    lines.push_back({at, feed == npos ? text.size() : feed + 1, text.substr(at, end - at)});
    at = lines.back().next;
  }
  return lines;
}

size_t PemHeaderAfterText(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    if (bytes.compare(at, 10, "-----BEGIN") == 0) return at;
    const size_t end = bytes.find('\n', at);
    if (end == npos) return npos;
    for (size_t i = at; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x20 && c != '\t' && c != '\r') return npos;
    }
    at = end + 1;
  }
  return npos;
}

bool IsBlank(char c) { return IsSpace(c) || c == '\0'; }

bool IsPemLine(std::string_view line, std::string_view word, std::string_view label) {
  const std::string head = "-----" + std::string(word) + " " + std::string(label) + "-----";
  if (line.substr(0, head.size()) != head) return false;
  for (size_t i = head.size(); i < line.size(); ++i) {
    if (!IsBlank(line[i])) return false;
  }
  return true;
}

// The line without its trailing blanks must be "-----BEGIN " or "-----END ",
// a label, "-----".
bool IsMarkerLine(std::string_view line) {
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  std::string_view label;
  for (const std::string_view head : {"-----BEGIN ", "-----END "}) {
    if (line.size() >= head.size() + 5 && line.substr(0, head.size()) == head &&
        line.substr(line.size() - 5) == "-----") {
      label = line.substr(head.size(), line.size() - head.size() - 5);
      auto separator = [](char c) { return c == '-' || c == ' '; };
      for (size_t i = 0; i < label.size(); ++i) {
        const auto c = static_cast<unsigned char>(label[i]);
        if (c < 0x20 || c > 0x7E) return false;
        if (separator(label[i]) && (i == 0 || i + 1 == label.size() || separator(label[i - 1]))) {
          return false;
        }
      }
      return true;
    }
  }
  return false;
}

bool HoldsMarker(std::string_view line) {
  return line.find("-----BEGIN") != std::string_view::npos ||
         line.find("-----END") != std::string_view::npos;
}

bool IsControl(unsigned char c) {
  return (c >= 0x01 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

bool BlanksAlone(std::string_view line) {
  return std::all_of(line.begin(), line.end(), IsSpace);
}

// The first fault of Base64 text against the grammar: of a block's body
// whose first line is line `firstLine` of its text, or (`body` false) of a
// file of Base64 text. Each rule's fault is placed where a reader going
// forward meets it and the earliest wins; then what the count of
// characters and "=" tells.
Fault GrammarFault(std::string_view text, size_t firstLine, bool body) {
  size_t bestAt = npos;
  Fault best;
  auto consider = [&](size_t at, Kind kind, unsigned char octet, size_t line) {
    if (at < bestAt) {
      bestAt = at;
      best = {kind, octet, line};
    }
  };
  const std::vector<Line> lines = LinesOf(text);
  std::vector<size_t> lineOf(text.size() + 1, 0);
  for (size_t k = 0; k < lines.size(); ++k) {
    for (size_t i = lines[k].start; i < lines[k].next; ++i) lineOf[i] = firstLine + k;
  }
  auto blankKind = [](std::string_view line) {
    return line.empty() ? Kind::kEmptyLine : Kind::kBlankLine;
  };
  if (body) {
    // After the first line: no line of blanks alone, none that opens with
    // 254 blanks.
    for (size_t k = 1; k < lines.size(); ++k) {
      const std::string_view line = lines[k].text;
      if (BlanksAlone(line)) {
        consider(lines[k].start, blankKind(line), 0, firstLine + k);
      } else if (line.size() >= 254 && std::all_of(line.begin(), line.begin() + 254, IsSpace)) {
        consider(lines[k].start, Kind::kLeadingBlanks, 0, firstLine + k);
      }
    }
  } else {
    // A line of blanks alone between the first data line and the last.
    size_t firstData = npos;
    size_t lastData = npos;
    for (size_t k = 0; k < lines.size(); ++k) {
      if (BlanksAlone(lines[k].text)) continue;
      if (firstData == npos) firstData = k;
      lastData = k;
    }
    for (size_t k = 0; firstData != npos && k < lines.size(); ++k) {
      if (k > firstData && k < lastData && BlanksAlone(lines[k].text)) {
        consider(lines[k].start, blankKind(lines[k].text), 0, firstLine + k);
      }
    }
  }
  for (const Line& line : lines) {
    for (size_t i = 0; i < line.text.size(); ++i) {
      const auto c = static_cast<unsigned char>(line.text[i]);
      if (Base64Value(c) < 0 && c != '=' && !IsSpace(line.text[i]) && !IsControl(c)) {
        consider(line.start + i, Kind::kOctet, c, lineOf[line.start]);
        break;
      }
    }
  }
  // Base64 after "=".
  const size_t equals = text.find('=');
  if (equals != npos) {
    for (size_t i = equals; i < text.size(); ++i) {
      if (Base64Value(static_cast<unsigned char>(text[i])) >= 0) {
        consider(i, Kind::kPadding, 0, lineOf[equals]);
        break;
      }
    }
  }
  if (bestAt != npos) return best;
  size_t characters = 0;
  size_t last = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Base64Value(static_cast<unsigned char>(text[i])) >= 0) {
      ++characters;
      last = i;
    }
  }
  const auto padding = static_cast<size_t>(std::count(text.begin(), text.end(), '='));
  if (characters % 4 == 1) return {Kind::kLoneCharacter, 0, lineOf[last]};
  // Three characters left over take one "=", two take two, none take none.
  const size_t due[] = {0, 0, 2, 1};
  if (padding > 0 && padding != due[characters % 4]) return {Kind::kPadding, 0, lineOf[equals]};
  return {};
}

bool Labelled(std::string_view line, const std::vector<std::string>& labels, std::string* label) {
  for (const std::string& candidate : labels) {
    if (IsPemLine(line, "BEGIN", candidate)) {
      *label = candidate;
      return true;
    }
  }
  return false;
}

// PEM text whose header is at `pem`: the block of `labels` (from the
// header to the end without one), and the layout found line by line over
// the whole text.
std::string PemBlockOf(const std::string& text, size_t pem, const std::vector<std::string>& labels,
                       krohost::PemLayout* layout) {
  const std::vector<Line> lines = LinesOf(text);
  std::string label;
  size_t begin = npos;
  for (size_t k = 0; k < lines.size() && begin == npos; ++k) {
    if (lines[k].start >= pem && Labelled(lines[k].text, labels, &label)) begin = k;
  }
  size_t end = npos;
  for (size_t k = begin; begin != npos && k + 1 < lines.size() && end == npos; ++k) {
    if (IsPemLine(lines[k + 1].text, "END", label)) end = k + 1;
  }
  *layout = krohost::PemLayout{};
  layout->pem = true;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k].text;
    std::string ignored;
    if (lines[k].start >= pem && Labelled(line, labels, &ignored)) ++layout->labelledBlocks;
    if (std::any_of(line.begin(), line.end(),
                    [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
      layout->controlOctet = true;
    }
    if (HoldsMarker(line)) {
      if (!IsMarkerLine(line)) layout->markerAndMore = true;
      if (begin != npos && k > begin && k < end) layout->markerInBody = true;
    }
  }
  if (begin == npos) return text.substr(pem);
  layout->label = *std::find(labels.begin(), labels.end(), label);
  const size_t bodyStart = lines[begin].next;
  const size_t bodyEnd = end == npos ? text.size() : lines[end].start;
  layout->bodyFault =
      GrammarFault(std::string_view(text).substr(bodyStart, bodyEnd - bodyStart), begin + 2, true);
  const size_t blockEnd = end == npos ? text.size() : lines[end].next;
  return text.substr(lines[begin].start, blockEnd - lines[begin].start);
}

// DER stays as it is, PEM (after one byte order mark) is cut to its block;
// false, `bytes` untouched, for anything else.
bool AsDerOrPem(std::string* bytes, const std::vector<std::string>& labels,
                krohost::PemLayout* layout) {
  if (Krnl::FirstSequenceTail(bytes->data(), static_cast<int64_t>(bytes->size())) ==
      Krnl::DerTail::kPadding) {
    return true;
  }
  auto pemAt = [](const std::string& text) {
    return Krnl::StartsAsPem(text.data(), static_cast<int64_t>(text.size()))
               ? 0
               : PemHeaderAfterText(text);
  };
  std::string text = *bytes;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0 && pemAt(text.substr(3)) != npos) {
    text = text.substr(3);
  }
  const size_t pem = pemAt(text);
  if (pem == npos) return false;
  *bytes = PemBlockOf(text, pem, labels, layout);
  return true;
}

// What the host is to hand on, and the layout, found the plain way.
std::string Reference(std::string file, const std::vector<std::string>& labels,
                      krohost::InputLayout* layout) {
  *layout = krohost::InputLayout{};
  if (AsDerOrPem(&file, labels, &layout->pem) || !LooksLikeBase64(file)) return file;
  layout->base64 = true;
  layout->base64Fault = GrammarFault(file, 1, false);
  std::string decoded = DecodeBase64(file);
  AsDerOrPem(&decoded, labels, &layout->pem);
  return decoded;
}

bool SameFault(const Fault& a, const Fault& b) {
  return a.kind == b.kind && a.octet == b.octet && a.line == b.line;
}

bool SameLayout(const krohost::PemLayout& a, const krohost::PemLayout& b) {
  return a.pem == b.pem && a.labelledBlocks == b.labelledBlocks &&
         a.controlOctet == b.controlOctet && a.markerAndMore == b.markerAndMore &&
         a.markerInBody == b.markerInBody && SameFault(a.bodyFault, b.bodyFault) &&
         a.label == b.label;
}

// How many elements stand one after another at the start of `der`, the
// first constructed, the rest SEQUENCEs, read the plain way; -1 where the
// plain reading does not reach: a tag of more than one octet, an indefinite
// length.
int64_t PlainSequenceRun(std::string_view der) {
  int64_t count = 0;
  size_t at = 0;
  while (at < der.size()) {
    const auto tag = static_cast<unsigned char>(der[at]);
    if (count == 0 ? (tag & 0x20) == 0 : tag != 0x30) break;
    if ((tag & 0x1F) == 0x1F) return -1;
    if (at + 1 >= der.size()) break;
    const auto first = static_cast<unsigned char>(der[at + 1]);
    if (first == 0x80) return -1;
    uint64_t length = first;
    size_t header = 2;
    if (first > 0x80) {
      const size_t octets = first & 0x7F;
      if (octets > 8 || at + 2 + octets > der.size()) break;
      length = 0;
      for (size_t i = 0; i < octets; ++i) {
        length = (length << 8) | static_cast<unsigned char>(der[at + 2 + i]);
      }
      header += octets;
    }
    if (length > der.size() - at - header) break;
    ++count;
    at += header + length;
  }
  return count;
}

// The faults of a file of one certificate (or list): a count told is that
// of the BEGIN lines or, of DER, of the SEQUENCEs that the plain walk reads.
void CheckCount(const krohost::InputLayout& layout, const std::string& picked, bool certificate) {
  std::string body;
  const bool pem =
      Krnl::ExtractPemBody(static_cast<int64_t>(picked.size()), body, picked.data());
  const std::string_view der = pem ? std::string_view(body) : picked;
  const krohost::WholeFileItem& item = certificate ? krohost::kCertificateItem
                                                   : krohost::kCrlItem;
  const krohost::WholeFileFault early = krohost::LayoutOrCountFault(layout, der, item);
  const krohost::WholeFileFault fault = krohost::WholeFileFaultOf(layout, der, item);
  using Told = krohost::WholeFileFault::Kind;
  if (early.kind != Told::kNone && (early.kind != fault.kind || early.holds != fault.holds)) {
    std::abort();
  }
  // Of DER, a BEGIN line of one of the item's labels (the marker, or the
  // label followed by 00) is told where nothing before it is.
  if (fault.kind == Told::kNone && !layout.pem.pem) {
    for (const std::string_view label : item.readLabels) {
      const std::string head = "-----BEGIN " + std::string(label);
      if (der.find(head + "-----") != std::string_view::npos ||
          der.find(head + '\0') != std::string_view::npos) {
        std::abort();
      }
    }
  }
  if (fault.kind == Told::kDerBegin &&
      (layout.pem.pem || !fault.holds.starts_with(" holds \"-----BEGIN "))) {
    std::abort();
  }
  // The line is quoted in printable ASCII, and nothing in it ends the quotes.
  if (fault.kind == Told::kDerBegin) {
    const std::string_view holds = fault.holds;
    size_t at = std::string_view(" holds \"").size();
    for (; at < holds.size() && holds[at] != '"'; ++at) {
      if (holds[at] < 0x20 || holds[at] > 0x7E) std::abort();
      if (holds[at] == '\\') ++at;
    }
    const std::string_view after = holds.substr(std::min(at, holds.size()));
    if (after != "\" in its DER" && after != "\"... in its DER") std::abort();
  }
  if (fault.kind != Told::kBlocks) {
    if (layout.pem.labelledBlocks > 1 && fault.kind != Told::kLayout) std::abort();
    return;
  }
  const std::string noun = certificate ? " certificates" : " CRLs";
  const size_t digits = fault.holds.rfind(" holds ") + 7;
  const int64_t told = std::atoll(fault.holds.c_str() + digits);
  if (told < 2 || fault.holds.substr(fault.holds.size() - noun.size()) != noun) std::abort();
  if (certificate && layout.pem.labelledBlocks <= 1) {
    const int64_t plain = PlainSequenceRun(der);
    if (plain >= 0 && plain != told) std::abort();
  } else if (told != static_cast<int64_t>(layout.pem.labelledBlocks)) {
    std::abort();
  }
}

const std::vector<std::string> kLabels[] = {
    {"CERTIFICATE", "X509 CERTIFICATE", "TRUSTED CERTIFICATE"},
    {"X509 CRL"},
    {},
    {"PRIVATE KEY", "EC PRIVATE KEY"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string>& labels = kLabels[data[0] % 4];
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string_view> views(labels.begin(), labels.end());
  krohost::InputLayout layout;
  krohost::InputLayout expected;
  const std::string picked = krohost::CertificateInput(file, views, &layout);
  if (picked != Reference(file, labels, &expected) || picked.size() > file.size() ||
      layout.base64 != expected.base64 || !SameFault(layout.base64Fault, expected.base64Fault) ||
      !SameLayout(layout.pem, expected.pem)) {
    std::abort();
  }
  if (data[0] % 4 < 2) CheckCount(layout, picked, data[0] % 4 == 0);
  return 0;
}
