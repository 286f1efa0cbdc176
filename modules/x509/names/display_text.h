// Display texts (the AObj::DisplayText form) made safe for XML.
//
// DisplayText already escapes & " < > but passes control characters and
// bytes that are not UTF-8 (Latin-1 letters of T.61 and BMP texts, or a
// UTF-8 sequence that the umlaut conversion split) straight through. Every
// display text the certificate writers put into XML passes through here:
// - an "&" that starts a well-formed entity or character reference of a legal
//   XML character is kept; any other "&" and the characters < > " are escaped;
// - TAB, LF and CR become character references; the other C0 controls, U+FFFE
//   and U+FFFF (which XML 1.0 cannot carry) become U+FFFD;
// - a byte that is not part of a well-formed UTF-8 sequence is read as a
//   Latin-1 character and written as its UTF-8 encoding.
// Raw content octets go through XmlEscaped (modules/x509/model/xml_text.h).
#pragma once

#include <string>
#include <string_view>

namespace Krnl {

std::string XmlSafeDisplay(std::string_view display);

}  // namespace Krnl
