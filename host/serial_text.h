// A certificate serial number typed as openssl prints it: hex digits, upper
// or lower case, with an optional "0x", an odd number of digits, colons
// between octets ("a1:b2:c3"), with or without the 00 sign octet; a leading
// "-" asks for a negative serial ("-05"), and so does "(Negative)", with or
// without a space after it ("(Negative)7f:c5:ee"), as x509 -text prints one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krohost {

// The INTEGER contents to look up for `text`, in order: the number's
// minimal two's-complement content (a 00 in front of a positive number
// whose top bit is set), then the octets as typed when they differ from it
// and read as the same positive number (a list may hold a serial with
// extra leading zeros). Octets that read as a negative number are never
// looked up for a positive one: "FF" is 255, never -1. False, with
// `contents` empty, when the text is not a serial.
bool SerialContents(const std::string& text, std::vector<std::string>* contents);

// The serial with INTEGER content `content` as --serial takes it back: a
// positive one as its content in hex (00FF, 0ABCDE), a negative one as "-"
// and the hex of its magnitude in the fewest octets, two digits an octet
// (FF: -01, FB: -05, 80: -80, FF7F: -81); content that is no DER INTEGER
// keeps its length (0005; FFFB: -0005). Nothing for no octets.
std::string ShownSerial(std::string_view content);

}  // namespace krohost
