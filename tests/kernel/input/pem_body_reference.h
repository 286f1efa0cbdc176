// The PEM body decoding the loader's one-pass decoder must match octet for
// octet: the lines after the first (empty ones and any holding "-----END"
// left out, trailing blanks and CRs cut) joined, then decoded by Crypto++'s
// Base64Decoder. Kept as the reference of the differential tests and the
// fuzz target.
#pragma once

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <string>
#include <string_view>

namespace pemtest {

inline std::string CryptoppBase64(std::string_view text) {
  std::string decoded;
  CryptoPP::StringSource source(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size(),
                                true,
                                new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
  return decoded;
}

// The body of a text taken for PEM (the caller checks that).
inline std::string ReferencePemBody(std::string_view text) {
  size_t lineEnd = text.find('\n');
  std::string collected;
  size_t start = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
  while (start < text.size()) {
    lineEnd = text.find('\n', start);
    std::string_view line = text.substr(start, lineEnd == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : lineEnd - start);
    start = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    if (line.empty() || line.find("-----END") != std::string_view::npos) continue;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) {
      line.remove_suffix(1);
    }
    collected.append(line);
  }
  return CryptoppBase64(collected);
}

}  // namespace pemtest
