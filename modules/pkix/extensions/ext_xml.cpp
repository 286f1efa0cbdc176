/*
 * Writes the XML of certificate extensions, choosing each body by a table lookup on the OID.
 * WriteExtensionsXml walks the map and calls WriteExtensionXml per entry, which writes the OID and
 * criticality and hands off to WriteExtensionBody. That function finds the OID's row and feeds the
 * extnValue content to exactly one of three body kinds: raw DER, decoded primitive text with its
 * tag, or the root of a temporary re-parse. OIDs without a row get the whole node as hex.
 */
#include "modules/pkix/extensions/ext_xml.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "modules/pkix/extensions/ext_value.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/pkix/extensions/name_ext.h"
#include "modules/pkix/extensions/policy_ext.h"
#include "modules/pkix/extensions/qualified_ext.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/pkix/names/name_records.h"
#include "modules/pkix/xml/xml_text.h"
#include "modules/pkix/xml/xml_writer.h"

namespace x509 {
namespace {

// A body over the primitive text of the value (and its tag).
using PrimitiveBody = void (*)(unsigned char tag, const std::string& text, std::ostream& out);
// A body over the re-parsed value's root (unset when the value did not parse).
using TreeBody = void (*)(const Node& root, const Input& input, std::ostream& out);
// A body over the value's DER, decoded into its typed record.
using ValueBody = void (*)(const std::string& der, std::ostream& out);

// One OID's body; rows list two or three initialisers, so `value` defaults to null unless given as
// the fourth.
struct BodyRow {
  const char* oid;
  PrimitiveBody primitive;  // exactly one of the three is set
  TreeBody tree;
  ValueBody value = nullptr;
};

// Adapts the typed decode-then-write pair to the ValueBody signature; SubjectKeyIdBody does the
// same.
void KeyUsageBody(const std::string& der, std::ostream& out) {
  WriteKeyUsageBody(DecodeKeyUsage(der), out);
}
void SubjectKeyIdBody(const std::string& der, std::ostream& out) {
  WriteSubjectKeyIdBody(DecodeSubjectKeyId(der), out);
}

// Bodies over primitive text that do not look at the tag.
void InhibitAnyPolicyBody(unsigned char, const std::string& text, std::ostream& out) {
  WriteInhibitAnyPolicyBody(text, out);
}
void DateBody(unsigned char, const std::string& text, std::ostream& out) {
  WriteDateOfGenerationBody(text, out);
}
void RawAttrBody(unsigned char, const std::string& text, std::ostream& out) {
  WriteRawAttrBody(text, out);
}

// The first row whose OID equals the extension's decides; OIDs without a row
// get the generic hex value.
constexpr BodyRow kBodies[] = {
    {"2.5.29.15", nullptr, nullptr, KeyUsageBody},
    {"2.5.29.37", nullptr, WriteExtKeyUsageBody},
    {"2.5.29.35", nullptr, WriteAuthKeyIdBody},
    {"2.5.29.14", nullptr, nullptr, SubjectKeyIdBody},
    {"2.5.29.17", nullptr, WriteAltNamesBody},
    {"2.5.29.18", nullptr, WriteAltNamesBody},
    {"2.5.29.32", nullptr, WritePoliciesBody},
    {"2.5.29.32.0", nullptr, WritePoliciesBody},
    {"2.5.29.33", nullptr, WritePolicyMappingsBody},
    {"2.5.29.36", nullptr, WritePolicyConstraintsBody},
    {"2.5.29.46", nullptr, WriteDistributionPointsBody},
    {"2.5.29.54", InhibitAnyPolicyBody, nullptr},
    {"2.5.29.19", nullptr, WriteBasicConstraintsBody},
    {"2.5.29.30", nullptr, WriteNameConstraintsBody},
    {"2.5.29.31", nullptr, WriteDistributionPointsBody},
    {"1.3.6.1.4.1.8301.3.5", nullptr, WriteValidityModelBody},
    {"1.3.6.1.5.5.7.1.1", nullptr, WriteInfoAccessBody},
    {"1.3.6.1.5.5.7.1.3", nullptr, WriteQcStatementsBody},
    {"1.3.6.1.5.5.7.1.11", nullptr, WriteInfoAccessBody},
    {"2.5.29.16", nullptr, WritePrivKeyUsagePeriodBody},
    {"1.3.36.8.3.1", DateBody, nullptr},
    {"1.2.840.113583.1.1.9.1", nullptr, WriteLastElementAttrBody},
    {"2.16.840.1.113730.1.3", RawAttrBody, nullptr},
    {"2.16.840.1.113730.1.4", RawAttrBody, nullptr},
    {"2.16.840.1.113730.1.13", RawAttrBody, nullptr},
    {"2.5.29.9", nullptr, WriteDirectoryAttributesBody},
    {"1.3.36.8.3.4", nullptr, WriteMonetaryLimitBody},
    {"1.3.36.8.3.8", WriteAttrTextBody, nullptr},
    {"1.3.36.8.3.15", WriteAttrTextBody, nullptr},
    {"1.3.36.8.3.2", nullptr, WriteProcurationBody},
};

const BodyRow* FindBody(const std::string& oid) {
  for (const BodyRow& row : kBodies) {
    if (oid == row.oid) return &row;
  }
  return nullptr;
}

}  // namespace

void WriteExtensionBody(const std::string& oid, const Node& value, const Input& input,
                        std::ostream& out) {
  const BodyRow* row = FindBody(oid);
  if (row == nullptr) {
    // The generic body hexes the whole extnValue node, not only its content.
    XmlWriter(out).Empty("Value", "val", NodeHex(value, input));
    return;
  }
  // Extracted once here, after the lookup, so unknown OIDs never pay for it.
  const std::string der = ExtnValueContent(value, input);
  if (row->value != nullptr) {
    row->value(der, out);
    return;
  }
  if (row->primitive != nullptr) {
    unsigned char tag = 0;
    // A value that does not decode still calls the body, with empty text and the tag of its first
    // byte.
    const std::string text = PrimitiveText(der, &tag);
    row->primitive(tag, text, out);
    return;
  }
  // The temporary handle is removed when `parsed` goes out of scope.
  const CkroTempParse parsed(der);
  // A tree body gets an unset root when the DER did not parse, and each body must handle that.
  row->tree(parsed.root(), parsed.input(), out);
}

// Each XmlWriter temporary writes straight to `out`, so the element order is the call order.
void WriteExtensionXml(const std::string& oid, bool critical, const Node& value, const Input& input,
                       std::ostream& out) {
  XmlWriter(out).Open("Ext");
  XmlWriter(out).Empty("ExtOID", "val", oid);
  // Criticality is written as "1" or "0", never as true or false.
  XmlWriter(out).Empty("Crit", "val", critical ? "1" : "0");
  WriteExtensionBody(oid, value, input, out);
  XmlWriter(out).Close("Ext");
}

// Entries come out in std::map key order, byte-wise by OID text, not in certificate order; every
// entry shares the map's one input.
std::ostream& WriteExtensionsXml(const ExtensionMap& map, std::ostream& out) {
  XmlWriter(out).Open("Exts");
  for (const auto& [oid, entry] : map.entries) {
    // `critical` is stored as a uint8_t, so it is turned back into a bool here.
    WriteExtensionXml(oid, entry.critical != 0, entry.value, map.input, out);
  }
  XmlWriter(out).Close("Exts");
  return out;
}

}  // namespace x509
