// Fuzz target of what kro-host hands a decoder module of a file
// (CertificateInput): the block of a PEM file with the wanted label and the
// count of such blocks, Base64 text decoded, DER as it is, and what the PEM
// text holds besides its block. The bytes are cut and decoded in their own
// buffer; what comes out must be what the plain copying form below gives,
// which the host used before, and the layout what a walk over every line
// finds. A byte order mark before PEM is dropped.
//
// The first input byte picks the labels (certificate, CRL, the first block,
// private key); the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/cert_reader.h"
#include "kernel/input/der_loader.h"

namespace {

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool LooksLikeBase64(const std::string& text) {
  bool any = false;
  for (const unsigned char c : text) {
    if (Base64Value(c) >= 0) {
      any = true;
    } else if (c != '=' && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      return false;
    }
  }
  return any;
}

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

size_t PemHeaderAfterText(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    if (bytes.compare(at, 10, "-----BEGIN") == 0) return at;
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return std::string::npos;
    for (size_t i = at; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x20 && c != '\t' && c != '\r') return std::string::npos;
    }
    at = end + 1;
  }
  return std::string::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }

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

// The block from its BEGIN line to its END line (or the end of the text),
// with where it starts and where its body starts and ends.
std::string LabelledPemBlock(const std::string& text, size_t from,
                             const std::vector<std::string>& labels, size_t* where,
                             size_t* bodyStart, size_t* bodyEnd) {
  for (size_t at = from; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    for (const std::string& label : labels) {
      if (!IsPemLine(line, "BEGIN", label)) continue;
      *where = at;
      *bodyStart = std::min(end + 1, text.size());
      for (size_t next = end + 1; next < text.size();) {
        size_t nextEnd = text.find('\n', next);
        if (nextEnd == std::string::npos) nextEnd = text.size();
        if (IsPemLine(std::string_view(text.data() + next, nextEnd - next), "END", label)) {
          *bodyEnd = next;
          return text.substr(at, std::min(nextEnd + 1, text.size()) - at);
        }
        next = nextEnd + 1;
      }
      *bodyEnd = text.size();
      return text.substr(at);
    }
    at = end + 1;
  }
  return {};
}

size_t CountBlocks(const std::string& text, size_t from, const std::vector<std::string>& labels) {
  size_t count = 0;
  for (size_t at = from; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    for (const std::string& label : labels) {
      if (IsPemLine(line, "BEGIN", label)) {
        ++count;
        break;
      }
    }
    at = end + 1;
  }
  return count;
}


bool IsControl(unsigned char c) {
  return (c >= 0x01 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

bool NoText(const std::string& bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

// The first fault of a block's body that starts on line `firstLine`: each
// kind where it first shows, the earliest winning (a line of blanks at its
// start, an octet where it stands, misplaced padding at the Base64 after
// it), then what the count of characters tells.
krohost::PemBodyFault BodyFaultOf(std::string_view body, size_t firstLine) {
  using Kind = krohost::PemBodyFault::Kind;
  constexpr size_t npos = std::string_view::npos;
  size_t bestAt = npos;
  krohost::PemBodyFault best;
  auto consider = [&](size_t at, Kind kind, unsigned char octet, size_t line) {
    if (at < bestAt) {
      bestAt = at;
      best = {kind, octet, line};
    }
  };
  std::vector<size_t> lineOf(body.size() + 1);
  size_t number = firstLine;
  for (size_t at = 0, k = 0; at < body.size(); ++k, ++number) {
    size_t end = body.find('\n', at);
    if (end == npos) end = body.size();
    for (size_t i = at; i <= end && i < lineOf.size(); ++i) lineOf[i] = number;
    const std::string_view line = body.substr(at, end - at);
    if (line.find_first_not_of(" \t\r") == npos) {
      if (k > 0) consider(at, line.empty() ? Kind::kEmptyLine : Kind::kBlankLine, 0, number);
    } else {
      for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (Base64Value(c) < 0 && c != '=' && c != ' ' && c != '\t' && c != '\r' &&
            !IsControl(c)) {
          consider(at + i, Kind::kOctet, c, number);
          break;
        }
      }
    }
    at = end + 1;
  }
  const size_t equals = body.find('=');
  if (equals != npos) {
    for (size_t i = equals; i < body.size(); ++i) {
      if (Base64Value(static_cast<unsigned char>(body[i])) >= 0) {
        consider(i, Kind::kPadding, 0, lineOf[equals]);
        break;
      }
    }
  }
  if (bestAt != npos) return best;
  size_t characters = 0;
  size_t last = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    if (Base64Value(static_cast<unsigned char>(body[i])) >= 0) {
      ++characters;
      last = i;
    }
  }
  const size_t padding = static_cast<size_t>(std::count(body.begin(), body.end(), '='));
  if (characters % 4 == 1) return {Kind::kLoneCharacter, 0, lineOf[last]};
  if (padding > 0 && (characters % 4 == 0 || (characters + padding) % 4 != 0)) {
    return {Kind::kPadding, 0, lineOf[equals]};
  }
  return {};
}

// The copying form, and the layout of PEM text found line by line.
std::string Reference(std::string fileBytes, const std::vector<std::string>& labels,
                      krohost::PemLayout* layout) {
  *layout = krohost::PemLayout{};
  if (Krnl::FirstSequenceTail(fileBytes.data(), static_cast<int64_t>(fileBytes.size())) ==
      Krnl::DerTail::kPadding) {
    return fileBytes;
  }
  // One byte order mark before what reads as PEM without it is dropped.
  if (fileBytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    const std::string rest = fileBytes.substr(3);
    if (Krnl::StartsAsPem(rest.data(), static_cast<int64_t>(rest.size())) ||
        PemHeaderAfterText(rest) != std::string::npos) {
      fileBytes = rest;
    }
  }
  const auto size = static_cast<int64_t>(fileBytes.size());
  const size_t pem = Krnl::StartsAsPem(fileBytes.data(), size) ? 0 : PemHeaderAfterText(fileBytes);
  if (pem != std::string::npos) {
    layout->pem = true;
    layout->labelledBlocks = CountBlocks(fileBytes, pem, labels);
    layout->controlOctet = NoText(fileBytes);
    size_t start = pem;
    size_t bodyStart = std::string::npos;
    size_t bodyEnd = std::string::npos;
    std::string block = LabelledPemBlock(fileBytes, pem, labels, &start, &bodyStart, &bodyEnd);
    if (block.empty()) block = fileBytes.substr(pem);
    for (size_t at = 0; at < fileBytes.size();) {
      size_t end = fileBytes.find('\n', at);
      if (end == std::string::npos) end = fileBytes.size();
      const std::string_view line(fileBytes.data() + at, end - at);
      if (HoldsMarker(line)) {
        if (!IsMarkerLine(line)) layout->markerAndMore = true;
        if (bodyStart != std::string::npos && at >= bodyStart && at < bodyEnd) {
          layout->markerInBody = true;
        }
      }
      at = end + 1;
    }
    if (bodyStart != std::string::npos) {
      const auto firstLine = static_cast<size_t>(
          std::count(fileBytes.begin(), fileBytes.begin() + static_cast<ptrdiff_t>(bodyStart),
                     '\n') + 1);
      layout->bodyFault = BodyFaultOf(
          std::string_view(fileBytes).substr(bodyStart, bodyEnd - bodyStart), firstLine);
    }
    return block;
  }
  if (!fileBytes.empty() && (static_cast<unsigned char>(fileBytes[0]) & 0x20) != 0 &&
      !LooksLikeBase64(fileBytes)) {
    return fileBytes;
  }
  if (LooksLikeBase64(fileBytes)) return DecodeBase64(fileBytes);
  return fileBytes;
}

const std::vector<std::string> kLabels[] = {
    {"CERTIFICATE"}, {"X509 CRL"}, {}, {"PRIVATE KEY", "EC PRIVATE KEY"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string>& labels = kLabels[data[0] % 4];
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string_view> views(labels.begin(), labels.end());
  krohost::PemLayout layout;
  krohost::PemLayout expected;
  const std::string picked = krohost::CertificateInput(file, views, &layout);
  if (picked != Reference(file, labels, &expected) || picked.size() > file.size() ||
      layout.pem != expected.pem || layout.labelledBlocks != expected.labelledBlocks ||
      layout.controlOctet != expected.controlOctet ||
      layout.markerAndMore != expected.markerAndMore ||
      layout.markerInBody != expected.markerInBody ||
      layout.bodyFault.kind != expected.bodyFault.kind ||
      layout.bodyFault.octet != expected.bodyFault.octet ||
      layout.bodyFault.line != expected.bodyFault.line) {
    std::abort();
  }
  return 0;
}
