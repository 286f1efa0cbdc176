// Byte-wise string comparison with an optional case folding that does not
// depend on the process locale.
//
// Case folding covers ASCII A-Z and the German letters A, O, U with diaeresis
// in both encodings the system meets: as single Latin-1 bytes (0xC4, 0xD6,
// 0xDC fold to 0xE4, 0xF6, 0xFC; configuration files carry these) and as
// UTF-8 pairs (0xC3 0x84, 0xC3 0x96, 0xC3 0x9C fold to 0xC3 0xA4, 0xC3 0xB6,
// 0xC3 0xBC; paths and other texts are UTF-8). Sharp s has no capital and
// stays as it is. Two valid UTF-8 texts never fold to equal unless they are
// equal up to these letters.
#pragma once

#include <cstdint>
#include <string>

// -1, 0 or 1. A NULL pointer gives 0 when the other is NULL too, else NULL
// sorts first. Bytes compare as unsigned values; a text that ends first is
// the lower one.
int32_t CompareCStrings(const char* a, const char* b, bool ignoreCase);
int32_t CompareStrings(const std::string& a, const std::string& b, bool ignoreCase);
int32_t CompareStringToC(const std::string& a, const char* b, bool ignoreCase);
