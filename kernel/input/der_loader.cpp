#include "kernel/input/der_loader.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "kernel/asn1/base64_decode.h"
#include "kernel/asn1/der_header.h"

namespace Krnl {
namespace {

// The first element's header is read from at most this many bytes; the
// longest header (two tag octets, 0x88 and eight length octets) is 11.
constexpr size_t kHeaderWindow = 32;

}  // namespace

uint64_t FirstElementEnd(const char* data, int64_t length) {
  if (data == nullptr || length <= 0) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  const auto size = static_cast<uint64_t>(length);
  if ((bytes[0] & 0x20) == 0) return 0;
  // Reads the header at `at`; false when it does not read or its content
  // would run past the input.
  asn1::DerHeader header;
  auto read = [&](uint64_t at) {
    const size_t window = static_cast<size_t>(std::min<uint64_t>(kHeaderWindow, size - at));
    return asn1::ReadDerHeader(bytes + at, window, header, /*checkContent=*/false) ==
               asn1::HeaderStatus::kOk &&
           (header.indefinite || header.length <= size - at - header.headerSize);
  };
  if (!read(0)) return 0;
  if (!header.indefinite) return header.headerSize + header.length;
  // Inside `open` indefinite elements: a count is all the walk needs, since
  // a definite element is skipped whole.
  uint64_t open = 1;
  uint64_t at = header.headerSize;
  while (at < size) {
    if (!read(at)) return 0;
    if (bytes[at] == 0x00) {
      // End-of-contents, closing the innermost open element: tag 00 and a
      // length of zero, which the parser also takes in the long form
      // (00 81 00).
      if (header.indefinite || header.length != 0) return 0;
      at += header.headerSize;
      if (--open == 0) return at;
      continue;
    }
    if (header.indefinite) {
      // Only a constructed element may have an indefinite length.
      if (!header.constructed) return 0;
      ++open;
      at += header.headerSize;
    } else {
      at += header.headerSize + header.length;
    }
  }
  return 0;
}

DerTail FirstElementTail(const char* data, int64_t length) {
  const uint64_t end = FirstElementEnd(data, length);
  if (end == 0) return DerTail::kNone;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  for (uint64_t at = end; at < static_cast<uint64_t>(length); ++at) {
    const uint8_t b = bytes[at];
    if (b != 0x00 && b != 0x09 && b != 0x0A && b != 0x0D && b != 0x20) return DerTail::kData;
  }
  return DerTail::kPadding;
}

DerTail FirstSequenceTail(const char* data, int64_t length) {
  if (data == nullptr || length <= 0 || static_cast<uint8_t>(data[0]) != 0x30) {
    return DerTail::kNone;
  }
  return FirstElementTail(data, length);
}

bool StartsAsPem(const char* data, int64_t length) {
  if (data == nullptr || length <= 0) return false;
  const std::string_view text(data, static_cast<size_t>(length));
  if (text.substr(0, text.find('\n')).find("-----BEGIN") == std::string_view::npos) return false;
  return FirstSequenceTail(data, length) != DerTail::kPadding;
}

bool ExtractPemBody(int64_t length, std::string& out, const char* data) {
  if (!StartsAsPem(data, length)) return false;
  const std::string_view text(data, static_cast<size_t>(length));
  if (std::less_equal<>()(out.data(), data) && std::less<>()(data, out.data() + out.capacity())) {
    // The text lies in `out`, which is about to grow: decode a copy.
    const std::string copy(text);
    return ExtractPemBody(length, out, copy.data());
  }
  // One pass over the lines into a buffer sized once.
  const size_t kept = out.size();
  out.resize(kept + Base64Decoder::MaxOctets(text.size()));
  char* const first = out.data() + kept;
  char* at = first;
  Base64Decoder decoder;
  size_t lineEnd = text.find('\n');
  size_t start = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
  while (start < text.size()) {
    lineEnd = text.find('\n', start);
    const std::string_view line = text.substr(start, lineEnd == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : lineEnd - start);
    start = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    // Blanks, CRs and empty lines fall outside the alphabet and are skipped.
    if (line.find("-----END") == std::string_view::npos) at = decoder.Feed(line, at);
  }
  at = decoder.Finish(at);
  out.resize(kept + static_cast<size_t>(at - first));
  return true;
}

kroStatus LoadDerInput(const void* data, int64_t length, std::string& out) {
  if (data == nullptr || length <= 0) return KRO_E_INVALID_ARG;
  out.clear();
  const char* raw = static_cast<const char*>(data);
  ExtractPemBody(length, out, raw);
  const bool pem = !out.empty();
  const auto* bytes = reinterpret_cast<const uint8_t*>(pem ? out.data() : raw);
  const uint64_t size = pem ? out.size() : static_cast<uint64_t>(length);

  // A primitive first element: nothing to cut (raw input stays rejected).
  if ((bytes[0] & 0x20) == 0) return KRO_OK;

  asn1::DerHeader header;
  const size_t window = static_cast<size_t>(std::min<uint64_t>(kHeaderWindow, size));
  if (asn1::ReadDerHeader(bytes, window, header, /*checkContent=*/false) !=
      asn1::HeaderStatus::kOk) {
    return KRO_E_DECODE;
  }
  if (header.indefinite) {
    if (!pem) out.assign(raw, static_cast<size_t>(length));
    return KRO_OK;
  }
  // Header (at most 11) plus a 64-bit length: compare without overflow.
  const uint64_t elementSize = header.length > size - header.headerSize
                                   ? size
                                   : header.headerSize + header.length;
  if (pem) {
    if (out.size() > elementSize) out.resize(static_cast<size_t>(elementSize));
  } else {
    out.assign(raw, static_cast<size_t>(elementSize));
  }
  return KRO_OK;
}

}  // namespace Krnl
