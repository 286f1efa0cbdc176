// Pieces the reports share: the declaration, attributes, and text from a
// document made safe for an attribute value.
#pragma once

#include <string>

namespace kroServices {

inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Appends ` name=<quote>value<quote>`; the value is written as it is.
void AppendAttribute(std::string& out, const char* name, const std::string& value, char quote);

// Text of a document for an attribute value: & < > " ' escaped, well-formed
// UTF-8 kept, characters XML cannot carry (control characters, U+FFFE and
// U+FFFF) written as "?", and every other byte taken as Latin-1.
std::string EscapeAttributeText(const std::string& text);

}  // namespace kroServices
