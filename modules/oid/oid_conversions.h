// OBJECT IDENTIFIERs between DER and dotted text (X.690 8.19): the first two
// arcs combined as 40 * first + second, every subidentifier in base 128, most
// significant group first, bit 0x80 on every octet but the last.
//
// Both functions keep all state local to the call and run on any thread.
#pragma once

#include <cstddef>
#include <string>

#include "kernel/runtime/kro_status.h"

// Longest arc accepted in either direction, in decimal digits before the
// exact check in base-128 octets (asn1::kMaxOidArcOctets, about 7000 bits).
// Real arcs are at most 128 bits (2.25.<UUID>); the cap keeps the cost of
// one arc's conversion, which grows with the square of its length, small.
inline constexpr size_t kMaxOidArcDigits = 2200;

// The dotted text of an OBJECT IDENTIFIER given as
//   - a SEQUENCE whose first element is one (an AlgorithmIdentifier), when the
//     input is exactly 30 LL ... with a short-form length LL;
//   - its whole element, when the input is exactly 06 LL ...;
//   - its content octets otherwise.
// Subidentifiers of any size come out as decimal text; an unfinished last
// subidentifier is ignored, so are leading 0x80 octets of a subidentifier.
// KRO_E_INVALID_ARG for NULL data or a negative length; KRO_E_DECODE for an
// empty input, a SEQUENCE whose first element is not tag 6 or does not fit,
// no whole subidentifier, or an arc longer than the cap; `text` is then empty.
kroStatus DecodeOidToDotted(const unsigned char* data, int length, std::string& text);

// The content octets (no tag, no length) of dotted text such as
// "1.2.840.113549.1.1.11". Every arc is one or more decimal digits of any
// size (up to the cap); the first arc is 0, 1 or 2, and under 0 or 1 the
// second is below 40; at least two arcs. KRO_E_INVALID_ARG for an empty
// text, KRO_E_DECODE for any other refused text (`content` then unchanged).
kroStatus EncodeDottedOid(const std::string& dotted, std::string& content);
