// Octets shown as hex on a stream, as Krnl::HexText makes them (upper case,
// two digits an octet), written in pieces as they are made: the hex of a
// value of the input's size (a list's tbsCertList) is never held whole.
// Hex digits need no escape for a terminal.
#pragma once

#include <cstdio>
#include <string_view>

namespace krohost {

// A failed write is the stream's to report (its error flag).
void WriteHexText(std::string_view octets, std::FILE* stream);

}  // namespace krohost
