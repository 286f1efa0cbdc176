// Whether two distinguished names are the same name, as RFC 5280 section
// 7.1 compares them: the same number of RDNs in the same order, each RDN
// with the same set of attribute types (in any order inside it) and, per
// type, the same value. PrintableString, UTF8String, BMPString (UTF-16BE)
// and UniversalString (UTF-32BE) values that are valid in their type compare
// as Unicode text after folding ASCII letters to one case, cutting leading
// and trailing spaces (U+0020) and runs of them to one; any other value
// (TeletexString, other types, invalid octets) compares octet for octet.
#pragma once

#include <string>
#include <string_view>

namespace krohost {

// `a` and `b` are whole Name encodings (SEQUENCE OF RelativeDistinguishedName).
// Equal encodings match; an encoding that does not read as a Name matches
// only itself.
bool NamesMatch(std::string_view a, std::string_view b);

// The key of a Name under that comparison, of about the encoding's size:
// two names that read match exactly when their keys are equal, so many
// names compare through a hash set. False when `name` does not read as a
// Name.
bool NameKey(std::string_view name, std::string* key);

// True when `name` reads as a Name: a SEQUENCE of RDNs, each a SET of at
// least one SEQUENCE { OBJECT IDENTIFIER, one value }.
bool IsNameEncoding(std::string_view name);

}  // namespace krohost
