// Decoded X.501 names and X.509 GeneralNames. The records share their nodes
// with the parse tree; they own nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/asn1/node_reader.h"
#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

// A node of a decoded tree and the input its nodes read from.
using asn1::Input;
using asn1::Node;

// One AttributeTypeAndValue (or a single GeneralName element): the type
// OBJECT IDENTIFIER node and the value node, each possibly empty.
struct AttrPair {
  Krnl::RefPtr<asn1::AObj> type;
  Krnl::RefPtr<asn1::AObj> value;
};

// A Name: one pair per AttributeTypeAndValue of all RDNs, in encoding order.
struct NameRecord {
  Krnl::RefPtr<std::string> input;
  std::vector<AttrPair> pairs;
};

// Codes of GeneralNameRecord::lists and ::type.
enum GeneralNameCode : int32_t {
  kGnOtherName = 0,         // [0] otherName (type only; see 9 and 10)
  kGnRfc822Name = 1,        // [1] rfc822Name
  kGnDnsName = 2,           // [2] dNSName
  kGnX400Address = 3,       // [3] primitive form
  kGnDirectoryName = 4,     // [4] directoryName: the pairs of the Name
  kGnEdiPartyName = 5,      // [5] primitive form
  kGnUri = 6,               // [6] uniformResourceIdentifier
  kGnIpAddress = 7,         // [7] iPAddress
  kGnRegisteredId = 8,      // [8] registeredID
  kGnCarriedName = 9,       // list only: Name inside an otherName 0.2.262.1.10.3.0
  kGnOtherNameTypeId = 10,  // list only: {type-id, empty} of an otherName
  kGnUndefined = -1,        // a fresh record, or an element of another tag
};

struct GeneralNameRecord {
  Krnl::RefPtr<std::string> input;
  std::map<int32_t, std::vector<AttrPair>> lists;  // ascending code order
  int32_t type = kGnUndefined;
  Krnl::RefPtr<asn1::AObj> dirName;  // the Name node of a directoryName, else empty
};

// GeneralNames: one record per element, in encoding order.
struct GeneralNamesRecord {
  std::vector<GeneralNameRecord> names;
};

}  // namespace x509
