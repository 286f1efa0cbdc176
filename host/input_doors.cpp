#include "host/input_doors.h"

#include <cstdint>

#include "host/octet_class.h"
#include "kernel/asn1/base64_decode.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

constexpr size_t npos = std::string_view::npos;

// True when every octet is a Base64 character, "=" or white space, and one
// at least is a Base64 character.
bool LooksLikeBase64(std::string_view text) {
  uint8_t classes = 0;
  for (const char c : text) {
    const uint8_t kind = octet_class::Of(c);
    if ((kind & (octet_class::kBase64 | octet_class::kPad | octet_class::kBlank)) == 0 &&
        c != '\n') {
      return false;
    }
    classes |= kind;
  }
  return (classes & octet_class::kBase64) != 0;
}

// Where the first line starting with "-----BEGIN" begins, when only text
// lines come before it; npos otherwise.
size_t PemHeaderAfterText(std::string_view bytes) {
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

// Where the PEM of `text` starts: 0 when its first line holds "-----BEGIN"
// (and it is no DER followed by padding), the header after text lines
// (PemHeaderAfterText), npos when it is no PEM.
size_t PemStart(std::string_view text) {
  const auto size = static_cast<int64_t>(text.size());
  return Krnl::StartsAsPem(text.data(), size) ? 0 : PemHeaderAfterText(text);
}

// Keeps bytes [begin, end) of `bytes`, in its own buffer; the buffer is
// given back when what is kept is a small part of it (a block of a bundle).
void KeepRange(std::string* bytes, size_t begin, size_t end) {
  bytes->erase(end);
  bytes->erase(0, begin);
  if (bytes->size() < bytes->capacity() / 2) bytes->shrink_to_fit();
}

// Reads `bytes` as DER or PEM: DER stays as it is, PEM is cut to its block.
// False, `bytes` as they were, for anything else.
bool ReadDerOrPem(std::string* bytes, std::span<const std::string_view> labels,
                  PemLayout* layout) {
  // DER that ends the input, or is followed by padding alone, is DER
  // whatever its first line holds.
  if (Krnl::FirstSequenceTail(bytes->data(), static_cast<int64_t>(bytes->size())) ==
      Krnl::DerTail::kPadding) {
    return true;
  }
  // An editor's UTF-8 byte order mark before PEM is no text: openssl skips
  // it. Only one, only at the start, and only before PEM.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes->starts_with(kByteOrderMark) &&
      PemStart(std::string_view(*bytes).substr(kByteOrderMark.size())) != npos) {
    bytes->erase(0, kByteOrderMark.size());
  }
  const std::string_view text(*bytes);
  const size_t pem = PemStart(text);
  if (pem == npos) return false;
  const PemScan scan = ScanPem(text, pem, labels);
  if (layout != nullptr) *layout = scan.layout;
  // Without a labelled block, from the first block on.
  const bool labelled = scan.block.start != npos;
  KeepRange(bytes, labelled ? scan.block.start : pem, labelled ? scan.block.end : bytes->size());
  return true;
}

}  // namespace

std::string CertificateInput(std::string bytes, std::span<const std::string_view> labels,
                             InputLayout* layout) {
  if (layout != nullptr) *layout = InputLayout{};
  PemLayout* const pem = layout != nullptr ? &layout->pem : nullptr;
  if (ReadDerOrPem(&bytes, labels, pem) || !LooksLikeBase64(bytes)) return bytes;
  if (layout != nullptr) {
    layout->base64 = true;
    layout->base64Fault = Base64TextFault(bytes);
  }
  Krnl::DecodeBase64InPlace(bytes);
  // What the text decodes to is read as a file would be, but for Base64:
  // Base64 of Base64 is handed on as the text it decodes to.
  ReadDerOrPem(&bytes, labels, pem);
  return bytes;
}

}  // namespace krohost
