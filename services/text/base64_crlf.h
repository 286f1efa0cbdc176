// Base64 (RFC 4648 alphabet, "=" padding) with CR LF after every 76
// characters: the text form of the reports and signature records.
#pragma once

#include <cstdint>
#include <string>

namespace kroServices {

// `out` is emptied first; NULL bytes or a length of 0 leave it empty. A CR LF
// follows each full line of 76 characters; the padding is never followed by
// one, so an input of a multiple of 57 bytes ends with CR LF.
void Base64EncodeCrlf(const unsigned char* bytes, const int32_t* length, std::string& out);
// The same over a string's bytes; an empty input leaves `out` as it was.
void Base64EncodeStringCrlf(const std::string& bytes, std::string& out);

}  // namespace kroServices
