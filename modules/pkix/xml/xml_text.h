// Text that is safe inside an XML attribute value or element text.
//
// Certificate fields are attacker-controlled bytes. Every value the
// certificate writers put into XML passes through one of these functions, so
// no field can inject markup and the document stays well-formed UTF-8:
// - & " < > become entity references;
// - TAB, LF and CR become character references (attribute normalisation
//   would otherwise turn them into blanks);
// - the other C0 controls, U+FFFE and U+FFFF (XML 1.0 cannot carry them) and
//   every byte that is not part of a well-formed UTF-8 sequence become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace x509 {

// Escapes raw bytes (content octets as encoded, dotted OIDs, hex).
std::string XmlEscapeText(std::string_view raw);

// For a display text whose markup characters are already escaped (the
// AObj::DisplayText form): an "&" that starts a well-formed entity or
// character reference of a legal XML character is kept, any other "&" is
// escaped; everything else as XmlEscapeText.
std::string XmlSafeDisplay(std::string_view display);

}  // namespace x509
