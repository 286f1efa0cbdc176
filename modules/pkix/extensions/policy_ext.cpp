/*
 * Decodes certificate policies and name constraints from a parsed ASN.1 tree into the records of
 * policy_ext.h and writes them as XML. The two Write...Body entry points run a decoder on the root
 * and call the matching writer only when it returns true. Nested decoders' results are not
 * checked, so a malformed inner element leaves an empty or partial entry in place rather than
 * failing the whole value. Every record keeps the input string because the writers read node
 * content through it.
 */
#include "modules/pkix/extensions/policy_ext.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/xml/xml_text.h"
#include "modules/pkix/xml/xml_writer.h"

namespace x509 {
namespace {

using asn1::ContextTag;
// NameConstraints: permittedSubtrees [0], excludedSubtrees [1].
constexpr uint16_t kTagPermitted = asn1::ContextConstructed(0);
constexpr uint16_t kTagExcluded = asn1::ContextConstructed(1);

}  // namespace

// Needs a set input and a constructed root. Each PolicyInformation child becomes one record, in
// order, with the policy id as its first child and the optional qualifier sequence as its second.
bool DecodePolicies(PoliciesRecord& record, const Node& node, const Input& input) {
  if (!input.IsSet() || !NodeIsConstructed(node)) return false;
  record.input = input;
  record.policies.clear();
  for (const Node& information : *NodeElements(node)) {
    record.policies.emplace_back();
    PolicyInfoRecord& policy = record.policies.back();
    policy.input = input;  // the writer reads the policy OID through it
    policy.policyId = NodeChild(information, 0);
    const asn1::AObjList* qualifiers = NodeElements(NodeChild(information, 1));
    // When the second child has no element list, the policy keeps no qualifiers.
    if (qualifiers == nullptr) continue;
    for (const Node& qualifierInfo : *qualifiers) {
      const Node id = NodeChild(qualifierInfo, 0);
      const Node qualifier = NodeChild(qualifierInfo, 1);
      // A qualifier that lacks either an id or a value is dropped rather than kept empty.
      if (!id.IsSet() || !qualifier.IsSet()) continue;
      PolicyQualifierRecord entry;
      entry.input = input;
      entry.qualifierId = id;
      // A UserNotice SEQUENCE shows its first element (explicitText when no
      // noticeRef precedes it); a CPS URI string shows itself.
      const Node first = NodeChild(qualifier, 0);
      // A constructed qualifier with no first child falls back to the qualifier node itself.
      const Node text = NodeElements(qualifier) != nullptr && first.IsSet() ? first : qualifier;
      QualifierItem item;
      item.id = id;
      // Each qualifier gets exactly one item holding one pair, so the writer emits one oid/Notice
      // pair per qualifier.
      item.pairs.push_back(AttrPair{id, text});
      entry.items.push_back(std::move(item));
      policy.qualifiers.push_back(std::move(entry));
    }
  }
  return true;
}

void WritePolicyInfosXml(const PoliciesRecord& record, std::ostream& out) {
  XmlWriter(out).Open("PolicyInfos");
  for (const PolicyInfoRecord& policy : record.policies) WritePolicyInfoXml(policy, out);
  XmlWriter(out).Close("PolicyInfos");
}

void WritePolicyInfoXml(const PolicyInfoRecord& record, std::ostream& out) {
  XmlWriter(out).Open("PolicyInfo");
  XmlWriter(out).Empty("OID", "val", NodeContent(record.policyId, record.input));
  // QualInfos is opened even without qualifiers, so every policy writes a QualInfos element, which
  // may be empty.
  XmlWriter(out).Open("QualInfos");
  for (const PolicyQualifierRecord& qualifier : record.qualifiers) WriteQualInfoXml(qualifier, out);
  XmlWriter(out).Close("QualInfos");
  XmlWriter(out).Close("PolicyInfo");
}

void WriteQualInfoXml(const PolicyQualifierRecord& record, std::ostream& out) {
  XmlWriter(out).Open("QualInfo");
  XmlWriter(out).Open("Items");
  for (const QualifierItem& item : record.items) {
    for (const AttrPair& pair : item.pairs) {
      // The oid text comes from the item's id node, not the pair's key. The notice is display
      // text, hence ItemDisplay.
      XmlWriter(out).Item("oid", NodeContent(item.id, record.input));
      XmlWriter(out).ItemDisplay("Notice", NodeDisplay(pair.value, record.input));
    }
  }
  XmlWriter(out).Close("Items");
  XmlWriter(out).Close("QualInfo");
}

// Other tags are skipped, and a repeated [0] or [1] replaces the earlier subtrees. The record is
// stored even when its decode fails, so the writer then emits an empty Permitted or Excluded.
bool DecodeNameConstraints(NameConstraintsRecord& record, const Node& node, const Input& input) {
  if (!input.IsSet() || !NodeIsConstructed(node) || NodeElements(node) == nullptr) return false;
  record.input = input;
  for (const Node& element : *NodeElements(node)) {
    const unsigned tag = NodeTag(element);
    if (tag != kTagPermitted && tag != kTagExcluded) continue;
    auto subtrees = Krnl::MakeRef<GeneralSubtreesRecord>();
    DecodeGeneralSubtrees(*subtrees, element, input);
    (tag == kTagPermitted ? record.permitted : record.excluded) = subtrees;
  }
  return true;
}

// Each element becomes one subtree entry, in order, whether or not it decodes.
bool DecodeGeneralSubtrees(GeneralSubtreesRecord& record, const Node& node, const Input& input) {
  if (!input.IsSet() || !NodeIsConstructed(node) || NodeElements(node) == nullptr) return false;
  record.subtrees.clear();
  for (const Node& element : *NodeElements(node)) {
    record.subtrees.emplace_back();
    DecodeGeneralSubtree(record.subtrees.back(), element, input);
  }
  return true;
}

// base is the first child. Later children are read by implicit tag only, [0] as minimum and [1] as
// maximum, and the last of each wins.
bool DecodeGeneralSubtree(GeneralSubtreeRecord& record, const Node& node, const Input& input) {
  if (!input.IsSet() || !NodeIsConstructed(node) || NodeElements(node) == nullptr) return false;
  record.input = input;
  DecodeGeneralName(record.base, NodeChild(node, 0), input);
  const asn1::AObjList& elements = *NodeElements(node);
  for (size_t i = 1; i < elements.size(); ++i) {
    const unsigned tag = NodeTag(elements[i]);
    if (tag == ContextTag(0)) record.minimum = elements[i];
    if (tag == ContextTag(1)) record.maximum = elements[i];
  }
  return true;
}

void WriteNameConstraintsXml(const NameConstraintsRecord& record, std::ostream& out) {
  XmlWriter(out).Open("NameConstraints");
  if (record.permitted.IsSet()) {
    XmlWriter(out).Open("Permitted");
    WriteGSubtreesXml(*record.permitted, out);
    XmlWriter(out).Close("Permitted");
  }
  if (record.excluded.IsSet()) {
    XmlWriter(out).Open("Excluded");
    WriteGSubtreesXml(*record.excluded, out);
    XmlWriter(out).Close("Excluded");
  }
  XmlWriter(out).Close("NameConstraints");
}

void WriteGSubtreesXml(const GeneralSubtreesRecord& record, std::ostream& out) {
  XmlWriter(out).Open("GSubtrees");
  for (const GeneralSubtreeRecord& subtree : record.subtrees) WriteGSubtreeXml(subtree, out);
  XmlWriter(out).Close("GSubtrees");
}

void WriteGSubtreeXml(const GeneralSubtreeRecord& record, std::ostream& out) {
  XmlWriter(out).Open("GSubtree");
  WriteGNameXml(record.base, out);
  // The raw content octets of the BaseDistance INTEGERs, escaped.
  XmlWriter(out).Empty("Min", "val", NodeContent(record.minimum, record.input));
  // Min and Max are written even when absent, with an empty value; an absent minimum is not shown
  // as its DEFAULT 0.
  XmlWriter(out).Empty("Max", "val", NodeContent(record.maximum, record.input));
  XmlWriter(out).Close("GSubtree");
}

void WritePoliciesBody(const Node& root, const Input& input, std::ostream& out) {
  PoliciesRecord policies;
  if (DecodePolicies(policies, root, input)) WritePolicyInfosXml(policies, out);
}

void WriteNameConstraintsBody(const Node& root, const Input& input, std::ostream& out) {
  NameConstraintsRecord constraints;
  if (DecodeNameConstraints(constraints, root, input)) WriteNameConstraintsXml(constraints, out);
}

}  // namespace x509
