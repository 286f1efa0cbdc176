// Certificate policies and name constraints.
#pragma once

#include <ostream>
#include <vector>

#include "modules/pkix/names/name_records.h"

namespace x509 {

struct QualifierItem {
  Krnl::RefPtr<asn1::AObj> id;  // the qualifierId node
  std::vector<AttrPair> pairs;  // one pair {qualifierId, qualifier text node}
};

//   PolicyQualifierInfo ::= SEQUENCE {
//     policyQualifierId PolicyQualifierId, qualifier ANY DEFINED BY policyQualifierId }
struct PolicyQualifierRecord {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<asn1::AObj> qualifierId;
  std::vector<QualifierItem> items;
};

//   PolicyInformation ::= SEQUENCE {
//     policyIdentifier CertPolicyId,
//     policyQualifiers SEQUENCE SIZE (1..MAX) OF PolicyQualifierInfo OPTIONAL }
struct PolicyInfoRecord {
  Krnl::RefPtr<std::string> input;  // the input its nodes belong to
  Krnl::RefPtr<asn1::AObj> policyId;
  std::vector<PolicyQualifierRecord> qualifiers;
};

//   CertificatePolicies ::= SEQUENCE SIZE (1..MAX) OF PolicyInformation
struct PoliciesRecord {
  Krnl::RefPtr<std::string> input;
  std::vector<PolicyInfoRecord> policies;
};

//   GeneralSubtree ::= SEQUENCE {
//     base GeneralName, minimum [0] BaseDistance DEFAULT 0,
//     maximum [1] BaseDistance OPTIONAL }
struct GeneralSubtreeRecord {
  Krnl::RefPtr<std::string> input;
  GeneralNameRecord base;
  Krnl::RefPtr<asn1::AObj> minimum;
  Krnl::RefPtr<asn1::AObj> maximum;
};

//   GeneralSubtrees ::= SEQUENCE SIZE (1..MAX) OF GeneralSubtree
struct GeneralSubtreesRecord {
  std::vector<GeneralSubtreeRecord> subtrees;
};

//   NameConstraints ::= SEQUENCE {
//     permittedSubtrees [0] GeneralSubtrees OPTIONAL,
//     excludedSubtrees [1] GeneralSubtrees OPTIONAL }
struct NameConstraintsRecord {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<GeneralSubtreesRecord> permitted;
  Krnl::RefPtr<GeneralSubtreesRecord> excluded;
};

bool DecodePolicies(PoliciesRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                    const Krnl::RefPtr<std::string>& input);
void WritePolicyInfosXml(const PoliciesRecord& record, std::ostream& out);
void WritePolicyInfoXml(const PolicyInfoRecord& record, std::ostream& out);
void WriteQualInfoXml(const PolicyQualifierRecord& record, std::ostream& out);

bool DecodeNameConstraints(NameConstraintsRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                           const Krnl::RefPtr<std::string>& input);
bool DecodeGeneralSubtrees(GeneralSubtreesRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                           const Krnl::RefPtr<std::string>& input);
bool DecodeGeneralSubtree(GeneralSubtreeRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                          const Krnl::RefPtr<std::string>& input);
void WriteNameConstraintsXml(const NameConstraintsRecord& record, std::ostream& out);
void WriteGSubtreesXml(const GeneralSubtreesRecord& record, std::ostream& out);
void WriteGSubtreeXml(const GeneralSubtreeRecord& record, std::ostream& out);

// Bodies over a re-parsed root: 2.5.29.32 (<PolicyInfos>) and 2.5.29.30
// (<NameConstraints>); nothing when the root is empty or does not decode.
void WritePoliciesBody(const Krnl::RefPtr<asn1::AObj>& root, const Krnl::RefPtr<std::string>& input,
                       std::ostream& out);
void WriteNameConstraintsBody(const Krnl::RefPtr<asn1::AObj>& root,
                              const Krnl::RefPtr<std::string>& input, std::ostream& out);

}  // namespace x509
