// StringId32: a 32-bit identity of a byte string.
#pragma once

#include <cstdint>
#include <string>

// Adler-32 of the bytes started from 0 (not the usual 1), XOR their CRC-32;
// 0 for an empty string.
uint32_t StringId32(const std::string& bytes);
