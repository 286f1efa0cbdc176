/*
 * Turns bytes into text forms and back. The hex and Base64 functions return early on a null
 * pointer or a length of 0 or less, then hand the bytes to shared helpers. The DER readers first
 * check one element's header with ReadDerHeader, then pass its content octets to the decimal, OID
 * or plain-text path. Only SerialToDecimal uses shared state, a module-level lock held for the
 * whole call.
 */
#include "kernel/asn1/text_codecs.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include "kernel/asn1/base64_decode.h"
#include "kernel/asn1/der_header.h"
#include "kernel/asn1/oid_text.h"
#include "kernel/core/decimal_text.h"
#include "kernel/core/hex_text.h"
#include "kernel/runtime/event_mutex.h"

namespace Krnl {
namespace {

// Serialises SerialToDecimal; a module-level lock, never torn down.
EventMutex g_serialLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockSerial);

// Base64 output lines are 72 characters long.
constexpr int kBase64LineLength = 72;

const CryptoPP::byte* AsBytes(const void* data) {
  return static_cast<const CryptoPP::byte*>(data);
}

}  // namespace

void Base64Decode(const char* text, int64_t length, std::string& out) {
  if (text == nullptr || length <= 0) return;
  AppendBase64Decoded(std::string_view(text, static_cast<size_t>(length)), out);
}

void HexEncodeBytes(const void* data, int64_t length, std::string& out) {
  if (data == nullptr || length <= 0) return;
  // A fresh string: `data` may point into `out`.
  out = HexOf(std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)));
}

std::string HexText(const std::string& bytes) {
  std::string hex;
  // Starts empty, so empty bytes give an empty string rather than whatever HexEncode leaves alone.
  HexEncode(bytes, hex);
  return hex;
}

void HexEncode(const std::string& bytes, std::string& out) {
  HexEncodeBytes(bytes.data(), static_cast<int64_t>(bytes.size()), out);
}

void Base64EncodeBytes(const void* data, int64_t length, std::string& out) {
  if (data == nullptr || length <= 0) return;
  std::string encoded;
  CryptoPP::StringSource source(
      AsBytes(data), static_cast<size_t>(length), true,
      new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded),
                                  /*insertLineBreaks=*/true, kBase64LineLength));
  // Encoding into a local first lets `data` point into `out`; the StringSource owns and deletes
  // the chained encoder and sink.
  out = std::move(encoded);
}

void Base64Encode(const std::string& bytes, std::string& out) {
  Base64EncodeBytes(bytes.data(), static_cast<int64_t>(bytes.size()), out);
}

// INTEGER ::= tag 02, definite length, two's-complement content octets.
kroStatus SerialToDecimal(const std::string& integerDer, std::ostream& out) {
  // The lock is taken before any check, so rejected calls are serialised too.
  EventMutexGuard guard(&g_serialLock);
  // Three bytes is the least a valid INTEGER can be: tag, one length byte and one content octet,
  // e.g. 02 01 05.
  if (integerDer.size() < 3) return KRO_E_INVALID_ARG;
  const auto* data = reinterpret_cast<const uint8_t*>(integerDer.data());
  asn1::DerHeader header;
  // The element must fill the string exactly: for 02 01 05, header size 2 plus length 1 equals the
  // size 3.
  if (asn1::ReadDerHeader(data, integerDer.size(), header) != asn1::HeaderStatus::kOk ||
      header.tag != 0x02 || header.indefinite || header.length == 0 ||
      header.headerSize + header.length != integerDer.size() ||
      header.length > kMaxDecimalIntegerOctets) {
    return KRO_E_DECODE;
  }
  out << SignedOctetsToDecimal(std::string_view(integerDer).substr(
      static_cast<size_t>(header.headerSize), static_cast<size_t>(header.length)));
  return KRO_OK;
}

kroStatus DecodeDerPrimitiveText(const void* data, int64_t length, unsigned char* tag,
                                 std::string& text) {
  if (data == nullptr || length <= 0) return KRO_OK;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const auto size = static_cast<size_t>(length);
  // Written before the header is checked, so *tag holds the first byte even when the result is
  // KRO_E_DECODE.
  if (tag != nullptr) *tag = bytes[0];
  asn1::DerHeader header;
  if (asn1::ReadDerHeader(bytes, size, header) != asn1::HeaderStatus::kOk) {
    return KRO_E_DECODE;
  }
  if (header.indefinite) {
    // An OBJECT IDENTIFIER is always primitive with a definite length.
    return bytes[0] == 0x06 ? KRO_E_DECODE : KRO_OK;
  }
  if (header.headerSize + header.length != size) return KRO_E_DECODE;  // bytes after it
  const uint8_t* content = bytes + header.headerSize;
  if (bytes[0] == 0x06) {
    // The dotted text is thrown away; decoding only checks the OID.
    std::string dotted;
    return asn1::DecodeOidContent(content, header.length, dotted) ? KRO_OK : KRO_E_DECODE;
  }
  if (bytes[0] != 0x00 && bytes[0] != 0x05) {
    // Constructed tags are not excluded: for 30 03 02 01 05, `text` gets 02 01 05.
    text.assign(reinterpret_cast<const char*>(content), static_cast<size_t>(header.length));
  }
  return KRO_OK;
}

kroStatus DerPrimitiveText(const std::string& der, unsigned char* tag, std::string& text) {
  return DecodeDerPrimitiveText(der.data(), static_cast<int64_t>(der.size()), tag, text);
}

}  // namespace Krnl
