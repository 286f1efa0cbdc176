// The value of an INTEGER's content octets as decimal text, of any length,
// for the numbers kro-host lists as a file holds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace krohost {

// The octets the value of INTEGER content `content` needs: its length
// without redundant leading sign octets (a 00 before an octet below 80, an
// FF before one of 80 or above). 0 for no octets.
size_t IntegerValueSize(std::string_view content);

// The value of INTEGER content `content` (two's complement, most significant
// octet first) in decimal, with "-" before a negative one: 00 is "0", FB
// "-5", 0080 "128", 8000000000000000 "-9223372036854775808". Empty for no
// octets. Krnl::SignedOctetsToDecimal of the value's octets: the work grows
// with the square of IntegerValueSize, and callers bound the length they
// convert.
std::string IntegerText(std::string_view content);

}  // namespace krohost
