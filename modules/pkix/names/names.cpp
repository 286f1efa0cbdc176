/*
 * Fills the name records from parse-tree nodes. DecodeName flattens a Name into attribute pairs
 * through the recursive CollectAttrPairs, and DecodeGeneralName files one GeneralName element
 * under a list keyed by its code; DecodeGeneralNames does this for every element. The records hold
 * references to tree nodes plus the input, so later reads such as ShortName and DirectoryNameDer
 * go back through that same input.
 */
#include "modules/pkix/names/names.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"

namespace x509 {
namespace {

constexpr const char* kOidCommonName = "2.5.4.3";
constexpr const char* kOidOrgUnit = "2.5.4.11";
constexpr const char* kOidOrganization = "2.5.4.10";
// otherName type-id whose value carries a Name.
constexpr const char* kOidOtherNameCarriedName = "0.2.262.1.10.3.0";

constexpr uint16_t kTagOtherName = asn1::ContextConstructed(0);
constexpr uint16_t kTagDirectoryName = asn1::ContextConstructed(4);

}  // namespace

bool DecodeName(NameRecord& record, const Node& node, const Input& input) {
  if (!input.IsSet() || !NodeIsConstructed(node)) return false;
  // input and pairs are replaced before the element list is checked, so a false return can still
  // leave the record changed.
  record.input = input;
  record.pairs.clear();
  const asn1::AObjList* elements = NodeElements(node);
  if (elements == nullptr) return false;
  CollectAttrPairs(record.pairs, *elements);
  return true;
}

// Recursion is bounded by the parser's nesting limit.
void CollectAttrPairs(std::vector<AttrPair>& pairs, const std::vector<Node>& elements) {
  // A two-element list led by an OID is an AttributeTypeAndValue. An RDN SET or the Name SEQUENCE
  // never starts with an OID, so the walk descends through them.
  if (elements.size() == 2 && NodeIsOid(elements[0])) {
    pairs.push_back(AttrPair{elements[0], elements[1]});
    return;
  }
  for (const Node& element : elements) {
    const asn1::AObjList* inner = NodeIsConstructed(element) ? NodeElements(element) : nullptr;
    if (inner != nullptr) CollectAttrPairs(pairs, *inner);
  }
}

// Only a real OBJECT IDENTIFIER names the attribute: a string holding
// "2.5.4.3" is not a CN.
NamingAttrs SelectNamingAttrs(const std::vector<AttrPair>& pairs, const Input& input) {
  NamingAttrs found;
  for (const AttrPair& pair : pairs) {
    // Pairs without a value are skipped, and a later match overwrites an earlier one, so the last
    // CN, OU and O win.
    if (!pair.value.IsSet()) continue;
    const std::string type = asn1::OidText(pair.type, input);
    if (type == kOidCommonName) {
      found.commonName = &pair;
    } else if (type == kOidOrgUnit) {
      found.orgUnit = &pair;
    } else if (type == kOidOrganization) {
      found.organization = &pair;
    }
  }
  return found;
}

std::string ShortName(const NameRecord& record) {
  const NamingAttrs attrs = SelectNamingAttrs(record.pairs, record.input);
  // Preference is CN, then OU, then O; a Name with only an O still yields text.
  const AttrPair* chosen = attrs.commonName != nullptr ? attrs.commonName
                           : attrs.orgUnit != nullptr  ? attrs.orgUnit
                                                       : attrs.organization;
  if (chosen == nullptr) return {};
  if (NodeIsConstructed(chosen->value)) {
    // For a constructed value the first element's text is shown.
    return NodeDisplay(NodeChild(chosen->value, 0), record.input);
  }
  return NodeDisplay(chosen->value, record.input);
}

bool DecodeGeneralName(GeneralNameRecord& record, const Node& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return false;
  record.input = input;
  record.lists.clear();
  const uint16_t tag = node->Tag();
  switch (tag) {
    case kTagOtherName: {
      // OtherName ::= SEQUENCE { type-id OBJECT IDENTIFIER, value [0] EXPLICIT ANY }
      record.type = kGnOtherName;
      const Node typeId = NodeChild(node, 0);
      if (!typeId.IsSet()) return false;
      // The type-id is stored with an empty value before the carried-Name check, so it is kept
      // even when that Name is missing and false is returned.
      record.lists[kGnOtherNameTypeId].push_back(AttrPair{typeId, Node()});
      if (NodeIsOid(typeId) && NodeContent(typeId, input) == kOidOtherNameCarriedName) {
        // Into the [0] EXPLICIT wrapper, then its first child, the Name.
        const Node name = NodeConstructedChild(NodeConstructedChild(node, 0), 0);
        if (!name.IsSet()) return false;
        NameRecord carried;
        DecodeName(carried, name, input);
        record.lists[kGnCarriedName] = std::move(carried.pairs);
      }
      break;
    }
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x85:
    case 0x86:
    case 0x87:
    case 0x88: {
      // The low four bits of the tag are the code: 0x86 gives 6 (URI), 0x88 gives 8. The node goes
      // in the value slot with an empty type.
      const int32_t code = tag & 0x0F;
      record.type = code;
      record.lists[code].push_back(AttrPair{Node(), node});
      break;
    }
    case kTagDirectoryName: {
      // [4] EXPLICIT Name: the SEQUENCE inside, or the [4] itself when it
      // holds none (an implicitly tagged Name).
      record.type = kGnDirectoryName;
      const Node first = NodeConstructedChild(node, 0);
      // An explicit [4] holding a SEQUENCE uses that SEQUENCE; otherwise the [4] node itself is
      // read as the Name.
      const Node dir = first.IsSet() && first->Tag() == asn1::kTagSequence ? first : node;
      record.dirName = dir;
      NameRecord name;
      DecodeName(name, dir, input);
      record.lists[kGnDirectoryName] = std::move(name.pairs);
      break;
    }
    default:
      // Other forms (the constructed [3], [5], primitive [0] or [4]) keep
      // the record's type; the writer shows the type line only.
      break;
  }
  return true;
}

bool DecodeGeneralNames(GeneralNamesRecord& record, const Node& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return false;
  record.names.clear();
  const asn1::AObjList* elements = NodeElements(node);
  // A node without an element list is an empty success, not a failure.
  if (elements == nullptr) return true;
  record.names.reserve(elements->size());
  for (const Node& element : *elements) {
    record.names.emplace_back();
    // The record is appended before decoding, so an element that fails still takes its place,
    // keeping whatever type its tag set.
    DecodeGeneralName(record.names.back(), element, input);
  }
  return true;
}

std::string DirectoryNameDer(const GeneralNameRecord& record) {
  // Reads the dirName node against the record's input; only a directoryName record has that node
  // set.
  return NodeContent(record.dirName, record.input);
}

}  // namespace x509
