// Raw bytes made safe for XML attribute values and element text.
//
// Certificate fields are attacker-controlled bytes; anything written into the
// XML documents passes through here (or through AsnTextToXml) so no field
// can inject markup and the document stays well-formed UTF-8:
//   & " < > '  become  &amp; &quot; &lt; &gt; &apos;
//   tab, LF, CR become  &#9; &#10; &#13; (kept through attribute normalisation)
//   other C0 controls, and bytes that are not part of valid UTF-8,
//   become U+FFFD (XML 1.0 allows neither).
#pragma once

#include <string>
#include <string_view>

namespace Krnl {

void AppendXmlEscaped(std::string& out, std::string_view bytes);
std::string XmlEscaped(std::string_view bytes);

}  // namespace Krnl
