// Names for the vendor's 8-bit (Latin-1) text functions.
#pragma once

#include <string>

namespace kroServices {

// The UTF-8 text as Latin-1: each character up to U+00FF becomes its byte,
// every other character (and every malformed sequence) becomes "?". Runs of
// spaces collapse to one; leading and trailing spaces go.
std::string NameToLatin1(const std::string& utf8);

}  // namespace kroServices
