/*
 * Decodes and writes the key-related extension bodies: key usage, subject and authority key
 * identifiers, extended key usage, basic constraints, policy mappings and constraints, and the
 * private key usage period. Decode functions turn a DER value or a re-parsed node tree into a
 * small record. The matching Write functions emit XML items from that record through XmlWriter.
 * Several tree bodies read the element children directly and emit items keyed by context tag.
 */
#include "modules/pkix/extensions/key_ext.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "modules/pkix/extensions/ext_value.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/xml/xml_writer.h"

namespace x509 {
namespace {

using asn1::ContextConstructed;
using asn1::ContextTag;

using Krnl::HexText;

// A one-line wrapper so each body writes a key/value item without naming a writer.
void Item(std::ostream& out, const char* key, const std::string& value) {
  XmlWriter(out).Item(key, value);
}

}  // namespace

// Key usage is read as a nine-bit named-bit list through asn1::NamedBits.
std::string KeyUsageBits(const std::string& content) { return asn1::NamedBits(content, 9); }

KeyUsageRecord DecodeKeyUsage(const std::string& der) {
  KeyUsageRecord record;
  unsigned char tag = 0;
  // `content` holds the primitive text only when decoding succeeds, and `wellFormed` records
  // whether it did.
  record.wellFormed = Krnl::DerPrimitiveText(der, &tag, record.content) == KRO_OK;
  return record;
}

SubjectKeyIdRecord DecodeSubjectKeyId(const std::string& der) {
  SubjectKeyIdRecord record;
  // Keeps the full DER next to the decoded identifier; an undecodable value leaves `keyId` empty.
  record.der = der;
  record.keyId = PrimitiveText(der);
  return record;
}

ExtKeyUsageRecord DecodeExtKeyUsage(const Node& root, const Input& input) {
  ExtKeyUsageRecord record;
  if (const asn1::AObjList* purposes = NodeElements(root)) {
    for (const Node& purpose : *purposes) {
      // Elements that are not OIDs are skipped, not rejected.
      if (NodeIsOid(purpose)) record.purposes.push_back(asn1::OidText(purpose, input));
    }
  }
  return record;
}

BasicConstraintsRecord DecodeBasicConstraints(const Node& root, const Input& input) {
  BasicConstraintsRecord record;
  if (const asn1::AObjList* elements = NodeElements(root)) {
    for (const Node& element : *elements) {
      // A FALSE BOOLEAN leaves `isCa` at its default false.
      if (NodeTag(element) == asn1::kTagBoolean) {
        if (asn1::IsTrueBoolean(element, input)) record.isCa = true;
      } else {
        // Any non-BOOLEAN element is taken as pathLen and hexed; if there are several, the last
        // one wins.
        record.pathLenHex = HexText(NodeContent(element, input));
      }
    }
  }
  return record;
}

void WriteKeyUsageBody(const KeyUsageRecord& record, std::ostream& out) {
  // The document shows only a value that decodes.
  Item(out, "KeyUsage", KeyUsageBits(record.wellFormed ? record.content : std::string()));
}

void WriteSubjectKeyIdBody(const SubjectKeyIdRecord& record, std::ostream& out) {
  Item(out, "SubjKeyID", HexText(record.keyId));
}

void WriteInhibitAnyPolicyBody(const std::string& text, std::ostream& out) {
  Item(out, "InhibitAnyPolicy", HexText(text));
}

void WriteExtKeyUsageBody(const Node& root, const Input& input, std::ostream& out) {
  XmlWriter xml(out);
  xml.Open("ExtKeyUsage");
  // Purposes are written in encoding order, one empty <OID val=.../> each.
  for (const std::string& purpose : DecodeExtKeyUsage(root, input).purposes) {
    xml.Empty("OID", "val", purpose);
  }
  xml.Close("ExtKeyUsage");
}

void WriteBasicConstraintsBody(const Node& root, const Input& input, std::ostream& out) {
  XmlWriter(out).Open("BasicConstrs");
  // With an unset root the element is still written, empty, with no isCA or PathLen items.
  if (root.IsSet()) {
    const BasicConstraintsRecord record = DecodeBasicConstraints(root, input);
    Item(out, "isCA", record.isCa ? "1" : "0");
    Item(out, "PathLen", record.pathLenHex);
  }
  XmlWriter(out).Close("BasicConstrs");
}

void WritePolicyMappingsBody(const Node& root, const Input& input, std::ostream& out) {
  XmlWriter(out).Open("Items");
  // Only the first mapping is shown.
  const Node mapping = NodeConstructedChild(root, 0);
  if (const asn1::AObjList* policies = NodeElements(mapping)) {
    bool issuer = true;
    // Children of the first mapping are labelled alternately, so the 1st is Issr, the 2nd Subj,
    // the 3rd Issr again.
    for (const Node& policy : *policies) {
      Item(out, issuer ? "Issr" : "Subj", NodeContent(policy, input));
      issuer = !issuer;
    }
  }
  XmlWriter(out).Close("Items");
}

void WritePolicyConstraintsBody(const Node& root, const Input& input, std::ostream& out) {
  XmlWriter(out).Open("Items");
  if (const asn1::AObjList* elements = NodeElements(root)) {
    for (const Node& element : *elements) {
      const unsigned tag = NodeTag(element);
      // Only the [0] and [1] tags are written, as hex; any other element is ignored.
      if (tag == ContextTag(0)) Item(out, "ReqExplPolicy", HexText(NodeContent(element, input)));
      if (tag == ContextTag(1)) Item(out, "InhibPolMapping", HexText(NodeContent(element, input)));
    }
  }
  XmlWriter(out).Close("Items");
}

void WritePrivKeyUsagePeriodBody(const Node& root, const Input& input, std::ostream& out) {
  XmlWriter(out).Open("PrivKeyUsagePeriod");
  if (const asn1::AObjList* elements = NodeElements(root)) {
    for (const Node& element : *elements) {
      const unsigned tag = NodeTag(element);
      // Unlike the policy constraints, the times are written as raw content, not hex.
      if (tag == ContextTag(0)) Item(out, "NotBefore", NodeContent(element, input));
      if (tag == ContextTag(1)) Item(out, "NotAfter", NodeContent(element, input));
    }
  }
  XmlWriter(out).Close("PrivKeyUsagePeriod");
}

// Strict decode: an unset element or any tag other than the three expected rejects the whole
// value. `record` may be left partly filled on false, and a repeated tag overwrites the earlier
// node.
bool DecodeAuthKeyId(AuthKeyIdRecord& record, const Node& root, const Input& input) {
  if (!input.IsSet() || !NodeIsConstructed(root)) return false;
  const asn1::AObjList* elements = NodeElements(root);
  if (elements == nullptr) return false;
  // Stored before the loop because the record's nodes are read through this input when written.
  record.input = input;
  for (const Node& element : *elements) {
    if (!element.IsSet()) return false;
    switch (element->Tag()) {
      case ContextTag(0):
        record.keyIdentifier = element;
        break;
      case ContextConstructed(1):
        record.authorityCertIssuer = element;
        break;
      case ContextTag(2):
        record.authorityCertSerialNumber = element;
        break;
      default:
        return false;
    }
  }
  return true;
}

void WriteAuthKeyIdXml(const AuthKeyIdRecord& record, std::ostream& out) {
  XmlWriter(out).Open("AuthKeyID");
  // Items come out in the fixed order ID, SN, Issuer, whatever the encoding order, and absent
  // fields are left out.
  if (record.keyIdentifier.IsSet()) Item(out, "ID", NodeHex(record.keyIdentifier, record.input));
  if (record.authorityCertSerialNumber.IsSet()) {
    Item(out, "SN", NodeHex(record.authorityCertSerialNumber, record.input));
  }
  if (record.authorityCertIssuer.IsSet()) {
    XmlWriter(out).Open("Issuer");
    WriteGNamesOf(record.authorityCertIssuer, record.input, out);
    XmlWriter(out).Close("Issuer");
  }
  XmlWriter(out).Close("AuthKeyID");
}

void WriteAuthKeyIdBody(const Node& root, const Input& input, std::ostream& out) {
  AuthKeyIdRecord record;
  // On a failed decode nothing at all is written, not even an empty <AuthKeyID>.
  if (DecodeAuthKeyId(record, root, input)) WriteAuthKeyIdXml(record, out);
}

}  // namespace x509
