// Decoding of X.501 names and X.509 GeneralNames into their records.
//
//   Name ::= SEQUENCE OF RelativeDistinguishedName
//   RelativeDistinguishedName ::= SET OF AttributeTypeAndValue
//   AttributeTypeAndValue ::= SEQUENCE { type OBJECT IDENTIFIER, value ANY }
//
//   GeneralName ::= CHOICE {
//     otherName [0] OtherName, rfc822Name [1] IA5String, dNSName [2] IA5String,
//     x400Address [3] ORAddress, directoryName [4] Name,
//     ediPartyName [5] EDIPartyName, uniformResourceIdentifier [6] IA5String,
//     iPAddress [7] OCTET STRING, registeredID [8] OBJECT IDENTIFIER }
//   GeneralNames ::= SEQUENCE SIZE (1..MAX) OF GeneralName
//
// The decoders never throw on malformed names of their own; they read only
// nodes that exist.
#pragma once

#include <string>
#include <vector>

#include "modules/pkix/names/name_records.h"

namespace x509 {

// Fills `record` from a Name node. False when the input or the node is
// empty, the node is not constructed or has no element list.
bool DecodeName(NameRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                const Krnl::RefPtr<std::string>& input);

// The walk behind DecodeName: a list of exactly two elements whose first is
// an OBJECT IDENTIFIER is one pair; otherwise every constructed element is
// walked in order and primitive elements are skipped.
void CollectAttrPairs(std::vector<AttrPair>& pairs,
                      const std::vector<Krnl::RefPtr<asn1::AObj>>& elements);

// The attributes that name a Name's holder: its last CN, last OU and last O
// (pairs with a value whose type is that OBJECT IDENTIFIER), each null when
// the Name has none. They point into the pairs given.
struct NamingAttrs {
  const AttrPair* commonName = nullptr;
  const AttrPair* orgUnit = nullptr;
  const AttrPair* organization = nullptr;
};
NamingAttrs SelectNamingAttrs(const std::vector<AttrPair>& pairs, const Input& input);

// Display text (XML-escaped, as AObj::DisplayText gives it) of the last CN,
// else the last OU, else the last O; empty when none is there.
std::string ShortName(const NameRecord& record);

// Fills `record` from one GeneralName element. Clears `lists`; `type` and
// `dirName` are set by the element's tag and otherwise left as they were.
bool DecodeGeneralName(GeneralNameRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                       const Krnl::RefPtr<std::string>& input);

// Fills `record` from a GeneralNames SEQUENCE, or from an implicitly tagged
// [n] holding the GeneralName elements directly. A GeneralName that fails to
// decode stays in the list.
bool DecodeGeneralNames(GeneralNamesRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                        const Krnl::RefPtr<std::string>& input);

// Whole encoding of the record's directory name, empty when there is none.
std::string DirectoryNameDer(const GeneralNameRecord& record);

}  // namespace x509
