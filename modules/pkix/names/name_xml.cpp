/*
 * Writes decoded names as XML lines through XmlWriter. Names turn into one OID line per attribute
 * pair, and a GeneralName record turns into a GName block chosen by its type code. WriteGNamesOf
 * decodes each element itself into one reused record and writes it at once, while WriteGNamesXml
 * writes records already filled by DecodeGeneralNames. Value text comes from NodeDisplay,
 * NodeContent or NodeHex, depending on the form.
 */
#include "modules/pkix/names/name_xml.h"

#include <cstdint>
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/oid_text.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/xml/xml_text.h"
#include "modules/pkix/xml/xml_writer.h"

namespace x509 {
namespace {

// Display text of a value (escaped by the writer); a constructed value (a SET OF values) shows the
// text of each element followed by one blank when `expandSets` is set.
std::string ValueText(const Node& value, const Input& input, bool expandSets) {
  // A primitive value, or any value when expandSets is off, is one display text. A SET holding "a"
  // and "b" gives "a b " instead, with its trailing blank.
  if (!expandSets || !NodeIsConstructed(value)) return NodeDisplay(value, input);
  std::string text;
  for (const Node& element : *NodeElements(value)) {
    text += NodeDisplay(element, input);
    text += ' ';
  }
  return text;
}

void WritePairLines(const std::vector<AttrPair>& pairs, const Input& input, bool expandSets,
                    std::ostream& out) {
  for (const AttrPair& pair : pairs) {
    // A fresh writer on the same stream for each line; the type column is the type node's content
    // and the body the value text.
    XmlWriter(out).TextElement("OID", "val", NodeContent(pair.type, input),
                               ValueText(pair.value, input, expandSets));
  }
}

// The value of the first pair of the lowest list, or NULL.
const AttrPair* FirstPair(const GeneralNameRecord& record) {
  // lists is a std::map, so begin() is the lowest code. For an otherName that puts the carried
  // Name (9) ahead of the type-id (10) whenever both exist.
  if (record.lists.empty() || record.lists.begin()->second.empty()) return nullptr;
  return &record.lists.begin()->second.front();
}

// registeredID [8] holds the OID's content octets under its context tag.
std::string RegisteredIdText(const Node& value, const Input& input) {
  const std::string content = NodeContent(value, input);
  std::string dotted;
  // An OID with no content, or content that does not decode, falls back to the node's hex.
  if (!content.empty() && asn1::DecodeOidContent(reinterpret_cast<const uint8_t*>(content.data()),
                                                 content.size(), dotted)) {
    return dotted;
  }
  return NodeHex(value, input);
}

}  // namespace

void WriteDNameXml(const NameRecord& record, std::ostream& out) {
  XmlWriter(out).Open("DName");
  WritePairLines(record.pairs, record.input, true, out);
  XmlWriter(out).Close("DName");
}

void WriteRDNameXml(const NameRecord& record, std::ostream& out) {
  XmlWriter(out).Open("RDName");
  WritePairLines(record.pairs, record.input, false, out);
  XmlWriter(out).Close("RDName");
}

void WriteGNameXml(const GeneralNameRecord& record, std::ostream& out) {
  XmlWriter xml(out);
  xml.Open("GName");
  // The code as decimal; a record whose tag matched no case shows -1.
  xml.Empty("Type", "val", std::to_string(record.type));
  const AttrPair* first = FirstPair(record);
  switch (record.type) {
    case kGnOtherName:
      // With a carried Name (list 9) its first attribute type, else the
      // otherName's type-id (list 10).
      if (first != nullptr) {
        xml.TextElement("OID", "val", NodeContent(first->type, record.input), "");
      }
      break;
    case kGnRfc822Name:
    case kGnDnsName:
    case kGnX400Address:
    case kGnUri:
      if (first != nullptr) {
        xml.EmptyDisplay("Name", "val", NodeDisplay(first->value, record.input));
      }
      break;
    case kGnIpAddress:
      if (first != nullptr) xml.Empty("Name", "val", NodeHex(first->value, record.input));
      break;
    case kGnDirectoryName:
      if (!record.lists.empty()) {
        // The lowest list of a directoryName record is its code-4 list; SET values are expanded as
        // in DName.
        WritePairLines(record.lists.begin()->second, record.input, true, out);
      }
      break;
    case kGnEdiPartyName:
      if (first != nullptr) xml.Empty("Name", "val", NodeHex(first->value, record.input));
      break;
    case kGnRegisteredId:
      if (first != nullptr) {
        xml.Empty("Name", "val", RegisteredIdText(first->value, record.input));
      }
      break;
    // An undefined or other type writes only the Type line.
    default:
      break;
  }
  XmlWriter(out).Close("GName");
}

bool WriteGNamesOf(const Node& node, const Input& input, std::ostream& out) {
  // Returns before opening GNames, so nothing is written.
  if (!node.IsSet() || !input.IsSet()) return false;
  XmlWriter xml(out);
  xml.Open("GNames");
  if (const asn1::AObjList* elements = NodeElements(node)) {
    GeneralNameRecord name;
    for (const Node& element : *elements) {
      // DecodeGeneralName leaves type and dirName alone for unmatched tags, so the record is reset
      // first; otherwise such an element would show the previous element's type.
      name = GeneralNameRecord();
      DecodeGeneralName(name, element, input);
      WriteGNameXml(name, out);
    }
  }
  xml.Close("GNames");
  return true;
}

void WriteGNamesXml(const GeneralNamesRecord& record, std::ostream& out) {
  XmlWriter(out).Open("GNames");
  for (const GeneralNameRecord& name : record.names) WriteGNameXml(name, out);
  XmlWriter(out).Close("GNames");
}

}  // namespace x509
