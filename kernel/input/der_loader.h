// Input loader: DER or PEM in, the DER of the first top-level element out.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/runtime/kro_status.h"

namespace Krnl {

// Accepts DER or a PEM text (decoded to DER) and cuts it to its first
// top-level element:
//   - first byte not constructed: `out` holds the decoded PEM bytes, or stays
//     empty for raw input (the caller rejects it);
//   - indefinite length: the whole input (raw or decoded);
//   - definite length: at most header + length bytes (fewer when the input
//     is shorter; the parser rejects such input).
// KRO_E_INVALID_ARG for a null `data` or a length of 0 or less;
// KRO_E_DECODE when the first header does not decode (`out` may then hold a
// partial result, which the caller discards).
kroStatus LoadDerInput(const void* data, int64_t length, std::string& out);

// Where the input's first element ends, when it is constructed and ends
// within the input: header plus length for a definite length; for an
// indefinite length just past the end-of-contents octets that close it,
// found by walking what it holds (definite elements skipped whole, nested
// indefinite ones walked in turn). 0 for a primitive first element, a header
// that does not read, or an element that runs past the input.
uint64_t FirstElementEnd(const char* data, int64_t length);

// What follows the input's first element, when that element is constructed
// and ends within the input (FirstElementEnd), of definite or indefinite
// length.
enum class DerTail {
  kNone,     // the first element is no such element
  kPadding,  // it ends the input, or only 00, 09, 0A, 0D and 20 octets follow
  kData,     // other octets follow it
};
DerTail FirstElementTail(const char* data, int64_t length);
// The same, for a first element that is a SEQUENCE (tag 30); kNone for any
// other.
DerTail FirstSequenceTail(const char* data, int64_t length);

// True when the input is taken for PEM: its first line (up to the first line
// feed) contains "-----BEGIN", and the input is not DER, one SEQUENCE that
// ends it or is followed only by padding (FirstSequenceTail kPadding). A DER
// element may hold "-----BEGIN" in its first line (a name, say); it is read
// as the DER it is.
bool StartsAsPem(const char* data, int64_t length);

// True when the input is PEM (StartsAsPem). The
// Base64 lines that follow (empty lines and lines containing "-----END"
// skipped) are decoded and appended to `out`. False, `out` unchanged, for
// anything else, a null `data` or a length of 0 or less.
bool ExtractPemBody(int64_t length, std::string& out, const char* data);

}  // namespace Krnl
