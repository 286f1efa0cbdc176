// Fuzz target: the input loader's one-pass PEM body and the Base64 decoder
// against the reference (the lines joined, then Crypto++'s Base64Decoder).
//
// Properties checked beyond "no crash": for the input as given and for the
// input behind a BEGIN line, ExtractPemBody appends the reference's octets
// (or refuses and leaves its output alone); the Base64 decoder, whole, in
// place and fed in two pieces, gives Crypto++'s octets for the input.
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/asn1/base64_decode.h"
#include "kernel/input/der_loader.h"
#include "tests/kernel/input/pem_body_reference.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckPemBody(const std::string& text) {
  const auto length = static_cast<int64_t>(text.size());
  std::string out = "kept";
  const bool pem = Krnl::ExtractPemBody(length, out, text.data());
  Require(pem == Krnl::StartsAsPem(text.data(), length));
  Require(out == (pem ? "kept" + pemtest::ReferencePemBody(text) : "kept"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  CheckPemBody(raw);
  CheckPemBody("-----BEGIN X-----\n" + raw);

  const std::string want = pemtest::CryptoppBase64(raw);
  std::string appended;
  Krnl::AppendBase64Decoded(raw, appended);
  Require(appended == want);
  std::string inPlace = raw;
  Krnl::DecodeBase64InPlace(inPlace);
  Require(inPlace == want);
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  std::string pieces(Krnl::Base64Decoder::MaxOctets(size), '\0');
  Krnl::Base64Decoder decoder;
  char* at = decoder.Feed(std::string_view(raw).substr(0, cut), pieces.data());
  at = decoder.Finish(decoder.Feed(std::string_view(raw).substr(cut), at));
  Require(at <= pieces.data() + pieces.size());
  pieces.resize(static_cast<size_t>(at - pieces.data()));
  Require(pieces == want);
  return 0;
}
