// Splitting, integer to text and hex text to bytes.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "kernel/runtime/kro_status.h"

// Empties `pieces`, then appends every non-empty run of bytes between
// separators (and the two ends), in order. NULL data or length 0: no pieces.
void SplitString(const char* data, uint32_t length, char separator,
                 std::list<std::string>* pieces);

// `value` in `radix` (2..36) with digits 0-9 and A-Z, "-" before a negative
// value; the magnitude is taken as unsigned, so INT32_MIN is written in full.
// KRO_E_INVALID_ARG for another radix (or NULL out), else KRO_OK.
kroStatus IntToString(int32_t value, std::string* out, uint32_t radix);

// Pairs of hex digits (either case) to bytes, the first digit the high half.
// NULL text with a length: KRO_E_INVALID_ARG. NULL text or length 0: `out`
// emptied, KRO_OK. An odd length or a non-hex character: KRO_E_INVALID_ARG
// with `out` unchanged.
kroStatus HexToBytes(const char* text, uint32_t length, std::string* out);
kroStatus HexStringToBytes(const std::string& hex, std::string* out);
