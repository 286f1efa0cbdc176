/*
 * Decodes CRL distribution points and information access from a parsed ASN.1 tree into the records
 * of name_ext.h, writes those records as XML, and pulls CRL and OCSP URLs out of them. Each
 * Write...Body entry point builds a fresh record from the root and writes it only when the
 * top-level decoder returns true. The per-element decoders' results are ignored, so a malformed
 * point or description still leaves an entry, possibly empty, in its list. Every record keeps the
 * input string because the writers and collectors read node content through it long after
 * decoding.
 */
#include "modules/pkix/extensions/name_ext.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/xml/xml_text.h"
#include "modules/pkix/xml/xml_writer.h"

namespace x509 {
namespace {

using asn1::ContextConstructed;

// ReasonFlags ::= BIT STRING { unused(0), keyCompromise(1), cACompromise(2),
//   affiliationChanged(3), superseded(4), cessationOfOperation(5),
//   certificateHold(6), privilegeWithdrawn(7), aACompromise(8) }
// Nine characters from the BIT STRING inside a constructed [1]; bits past the
// end of its content are 0. Nothing for an element that is no primitive.
std::string ReasonsText(const Node& bitString, const Input& input) {
  // A missing or constructed element gives an empty string, so the point shows no Reasons at all.
  // KeyUsageBits returns empty for content under two octets, and that becomes nine zeros: content
  // holding only the unused-bits octet gives "000000000".
  if (!bitString.IsSet() || bitString->IsConstructed()) return {};
  const std::string bits = KeyUsageBits(NodeContent(bitString, input));
  return bits.empty() ? std::string(9, '0') : bits;
}

}  // namespace

// Fails only for an empty node or input, or a node with no element list. Otherwise the points are
// replaced by one entry per element, in order, whether or not that element decodes.
bool DecodeDistributionPoints(DistributionPointsRecord& record, const Node& node,
                              const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return false;
  const asn1::AObjList* elements = NodeElements(node);
  if (elements == nullptr) return false;
  record.input = input;
  record.points.clear();
  record.points.reserve(elements->size());
  for (const Node& element : *elements) {
    record.points.emplace_back();
    DecodeDistributionPoint(record.points.back(), element, input);
  }
  return true;
}

// The three optional fields are matched by tag in any order, and a repeated tag overwrites the
// earlier value. The name and issuer decoders' results are not checked, so a set field may hold an
// empty record. The input is stored before the element check, so a false return can still leave it
// set.
bool DecodeDistributionPoint(DistributionPointRecord& record, const Node& node,
                             const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return false;
  record.input = input;
  const asn1::AObjList* elements = NodeElements(node);
  if (elements == nullptr) return false;
  for (const Node& element : *elements) {
    switch (NodeTag(element)) {
      // [0] is explicit: the DistributionPointName CHOICE is its first child, itself tagged [0] or
      // [1], which DecodeDpName tells apart.
      case ContextConstructed(0): {
        const Node name = NodeChild(element, 0);
        if (name.IsSet()) {
          record.name = Krnl::MakeRef<DistributionPointNameRecord>();
          DecodeDpName(*record.name, name, input);
        }
        break;
      }
      case ContextConstructed(1): {
        const Node flags = NodeChild(element, 0);
        if (flags.IsSet()) record.reasons = ReasonsText(flags, input);
        break;
      }
      // [2] is implicit: the element itself is the GeneralNames sequence.
      case ContextConstructed(2):
        record.crlIssuer = Krnl::MakeRef<GeneralNamesRecord>();
        DecodeGeneralNames(*record.crlIssuer, element, input);
        break;
      default:
        break;  // also the primitive reasons form [1] 0x81
    }
  }
  return true;
}

// Chooses by the CHOICE's own tag. The sub-record is created before it is decoded, so it stays set
// even when its decode fails.
bool DecodeDpName(DistributionPointNameRecord& record, const Node& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return false;
  record.input = input;
  switch (node->Tag()) {
    case ContextConstructed(0):
      record.fullName = Krnl::MakeRef<GeneralNamesRecord>();
      return DecodeGeneralNames(*record.fullName, node, input);
    case ContextConstructed(1):
      record.relativeName = Krnl::MakeRef<NameRecord>();
      return DecodeName(*record.relativeName, node, input);
    default:
      return false;
  }
}

void WritePointsXml(const DistributionPointsRecord& record, std::ostream& out) {
  XmlWriter(out).Open("Points");
  for (const DistributionPointRecord& point : record.points) WritePointXml(point, out);
  XmlWriter(out).Close("Points");
}

// Writes Name, then Issuer, then Reasons, whatever their order in the encoding; each part is left
// out when absent.
void WritePointXml(const DistributionPointRecord& record, std::ostream& out) {
  XmlWriter(out).Open("Point");
  if (record.name.IsSet()) WriteDpNameXml(*record.name, out);
  if (record.crlIssuer.IsSet()) {
    XmlWriter(out).Open("Issuer");
    WriteGNamesXml(*record.crlIssuer, out);
    XmlWriter(out).Close("Issuer");
  }
  if (!record.reasons.empty()) {
    XmlWriter(out).TextBlock("Reasons", record.reasons);
  }
  XmlWriter(out).Close("Point");
}

void WriteDpNameXml(const DistributionPointNameRecord& record, std::ostream& out) {
  if (record.fullName.IsSet()) WriteGNamesXml(*record.fullName, out);
  if (record.relativeName.IsSet()) WriteRDNameXml(*record.relativeName, out);
}

// Unlike the distribution-point decoder, this stores the input and clears the list before any
// check, so a failed decode leaves no descriptions.
bool DecodeInfoAccess(InfoAccessRecord& record, const Node& node, const Input& input) {
  record.input = input;
  record.descriptions.clear();
  if (!input.IsSet()) return false;
  const asn1::AObjList* elements = NodeElements(node);
  if (elements == nullptr) return false;
  record.descriptions.reserve(elements->size());
  for (const Node& element : *elements) {
    record.descriptions.emplace_back();
    DecodeAccessDescription(record.descriptions.back(), element, input);
  }
  return true;
}

// accessMethod is kept as a node without checking that it is an OID; the result is only whether
// the location decodes.
bool DecodeAccessDescription(AccessDescriptionRecord& record, const Node& node,
                             const Input& input) {
  if (!input.IsSet() || !NodeIsConstructed(node)) return false;
  record.input = input;
  record.accessMethod = NodeChild(node, 0);
  return DecodeGeneralName(record.location, NodeChild(node, 1), input);
}

void WriteInfoAccessXml(const InfoAccessRecord& record, std::ostream& out) {
  XmlWriter(out).Open("InfoAccess");
  for (const AccessDescriptionRecord& description : record.descriptions) {
    WriteDescrXml(description, out);
  }
  XmlWriter(out).Close("InfoAccess");
}

void WriteDescrXml(const AccessDescriptionRecord& record, std::ostream& out) {
  XmlWriter(out).Open("Descr");
  // accessMethod is an OBJECT IDENTIFIER; anything else shows an empty value.
  XmlWriter(out).Empty("OID", "val", asn1::OidText(record.accessMethod, record.input));
  WriteGNameXml(record.location, out);
  XmlWriter(out).Close("Descr");
}

namespace {

// The URI node of an id-ad-ocsp description, or an empty reference.
Node OcspUriNode(const AccessDescriptionRecord& description) {
  // The URI is the first pair's value in the first entry of the location's lists, and only when
  // the name's type is the URI type.
  if (asn1::OidText(description.accessMethod, description.input) != kOidAdOcsp) return {};
  const GeneralNameRecord& location = description.location;
  if (location.lists.empty() || location.type != kGnUri) return {};
  const std::vector<AttrPair>& first = location.lists.begin()->second;
  if (first.empty()) return {};
  return first.front().value;
}

}  // namespace

// Appends at most one URL; `urls` is never cleared, so repeated calls accumulate.
bool CollectOcspUrl(const AccessDescriptionRecord& description, std::vector<std::string>& urls) {
  const Node uri = OcspUriNode(description);
  if (!uri.IsSet()) return false;
  urls.push_back(NodeDisplay(uri, description.location.input));
  return true;
}

// The result tests the whole vector, so it is also true when `urls` already held entries before
// the call.
bool CollectOcspUrls(const InfoAccessRecord& record, std::vector<std::string>& urls) {
  for (const AccessDescriptionRecord& description : record.descriptions) {
    CollectOcspUrl(description, urls);
  }
  return !urls.empty();
}

// Same walk as CollectOcspUrls, but it keeps content octets instead of display text, and with the
// same test of the whole vector.
bool CollectOcspUrlsRaw(const InfoAccessRecord& record, std::vector<std::string>& urls) {
  for (const AccessDescriptionRecord& description : record.descriptions) {
    const Node uri = OcspUriNode(description);
    if (uri.IsSet()) urls.push_back(NodeContent(uri, description.location.input));
  }
  return !urls.empty();
}

// Only fullName names are searched; relative names and cRLIssuer are skipped, and a name with
// several URI pairs adds each one.
void CollectCrlUrls(const DistributionPointsRecord& record, std::vector<std::string>& urls) {
  for (const DistributionPointRecord& point : record.points) {
    if (!point.name.IsSet() || !point.name->fullName.IsSet()) continue;
    for (const GeneralNameRecord& name : point.name->fullName->names) {
      const auto uris = name.lists.find(kGnUri);
      if (uris == name.lists.end()) continue;
      for (const AttrPair& pair : uris->second) {
        if (pair.value.IsSet()) urls.push_back(NodeContent(pair.value, name.input));
      }
    }
  }
}

void WriteAltNamesBody(const Node& root, const Input& input, std::ostream& out) {
  WriteGNamesOf(root, input, out);
}

// Subject directory attributes go through the Name decoder and are written as a DName.
void WriteDirectoryAttributesBody(const Node& root, const Input& input, std::ostream& out) {
  NameRecord attributes;
  if (DecodeName(attributes, root, input)) WriteDNameXml(attributes, out);
}

void WriteDistributionPointsBody(const Node& root, const Input& input, std::ostream& out) {
  DistributionPointsRecord points;
  if (DecodeDistributionPoints(points, root, input)) WritePointsXml(points, out);
}

void WriteInfoAccessBody(const Node& root, const Input& input, std::ostream& out) {
  InfoAccessRecord access;
  if (DecodeInfoAccess(access, root, input)) WriteInfoAccessXml(access, out);
}

}  // namespace x509
