// Whether the first element of a CRL's encoding is laid out as RFC 5280
// section 5.1 has it: CertificateList ::= SEQUENCE { tbsCertList SEQUENCE,
// signatureAlgorithm SEQUENCE, signatureValue BIT STRING }. The CRL module
// decodes any constructed element of three or more children, so a list
// under another outer tag, or one that holds a fourth element (another
// list, say), would answer from part of what it holds.
#pragma once

#include <string_view>

namespace krohost {

// True when `der` starts with such a SEQUENCE that ends within it, of
// definite or indefinite length, its three elements of either length too
// (the BIT STRING primitive or constructed). What follows the SEQUENCE is
// not looked at.
bool IsCertificateListShape(std::string_view der);

}  // namespace krohost
