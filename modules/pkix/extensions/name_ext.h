// Extensions whose values are names or lists of names: subject and issuer
// alternative names, subject directory attributes, CRL distribution points
// and freshest CRL, authority and subject information access. The records are
// also what the CRL-URL, CRL-distribution-point-name and OCSP-URL queries
// read.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "modules/pkix/names/name_records.h"

namespace x509 {

//   DistributionPointName ::= CHOICE {
//     fullName [0] GeneralNames, nameRelativeToCRLIssuer [1] RelativeDistinguishedName }
struct DistributionPointNameRecord {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<GeneralNamesRecord> fullName;
  Krnl::RefPtr<NameRecord> relativeName;
};

//   DistributionPoint ::= SEQUENCE {
//     distributionPoint [0] DistributionPointName OPTIONAL,
//     reasons [1] ReasonFlags OPTIONAL, cRLIssuer [2] GeneralNames OPTIONAL }
struct DistributionPointRecord {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<DistributionPointNameRecord> name;  // empty without [0]
  Krnl::RefPtr<GeneralNamesRecord> crlIssuer;      // empty without [2]
  std::string reasons;                             // nine characters '0'/'1', empty without reasons
};

//   CRLDistributionPoints ::= SEQUENCE SIZE (1..MAX) OF DistributionPoint
struct DistributionPointsRecord {
  Krnl::RefPtr<std::string> input;
  std::vector<DistributionPointRecord> points;
};

//   AccessDescription ::= SEQUENCE {
//     accessMethod OBJECT IDENTIFIER, accessLocation GeneralName }
struct AccessDescriptionRecord {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<asn1::AObj> accessMethod;
  GeneralNameRecord location;
};

//   AuthorityInfoAccessSyntax ::= SEQUENCE SIZE (1..MAX) OF AccessDescription
struct InfoAccessRecord {
  Krnl::RefPtr<std::string> input;
  std::vector<AccessDescriptionRecord> descriptions;
};

inline constexpr const char* kOidAdOcsp = "1.3.6.1.5.5.7.48.1";

bool DecodeDistributionPoints(DistributionPointsRecord& record,
                              const Krnl::RefPtr<asn1::AObj>& node,
                              const Krnl::RefPtr<std::string>& input);
bool DecodeDistributionPoint(DistributionPointRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                             const Krnl::RefPtr<std::string>& input);
bool DecodeDpName(DistributionPointNameRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                  const Krnl::RefPtr<std::string>& input);

void WritePointsXml(const DistributionPointsRecord& record, std::ostream& out);
void WritePointXml(const DistributionPointRecord& record, std::ostream& out);
void WriteDpNameXml(const DistributionPointNameRecord& record, std::ostream& out);

bool DecodeInfoAccess(InfoAccessRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                      const Krnl::RefPtr<std::string>& input);
bool DecodeAccessDescription(AccessDescriptionRecord& record, const Krnl::RefPtr<asn1::AObj>& node,
                             const Krnl::RefPtr<std::string>& input);

void WriteInfoAccessXml(const InfoAccessRecord& record, std::ostream& out);
void WriteDescrXml(const AccessDescriptionRecord& record, std::ostream& out);

// OCSP responder URI of one description (accessMethod id-ad-ocsp, location a
// URI), as AObj::DisplayText gives it (XML-escaped); false when it has none.
bool CollectOcspUrl(const AccessDescriptionRecord& description, std::vector<std::string>& urls);
// The same for every description in order; true when `urls` is not empty.
bool CollectOcspUrls(const InfoAccessRecord& record, std::vector<std::string>& urls);
// The raw URI bytes (content octets as encoded) instead of the display text:
// what the OCSP-URL query hands out, like the CRL URLs.
bool CollectOcspUrlsRaw(const InfoAccessRecord& record, std::vector<std::string>& urls);

// The raw URI bytes of every fullName URI of every point, in order.
void CollectCrlUrls(const DistributionPointsRecord& record, std::vector<std::string>& urls);

// Bodies over a re-parsed root (empty when the value did not parse):
// 2.5.29.17 and 2.5.29.18 (<GNames>), 2.5.29.9 (<DName>), 2.5.29.31 and
// 2.5.29.46 (<Points>), 1.3.6.1.5.5.7.1.1 and 1.3.6.1.5.5.7.1.11 (<InfoAccess>).
void WriteAltNamesBody(const Krnl::RefPtr<asn1::AObj>& root, const Krnl::RefPtr<std::string>& input,
                       std::ostream& out);
void WriteDirectoryAttributesBody(const Krnl::RefPtr<asn1::AObj>& root,
                                  const Krnl::RefPtr<std::string>& input, std::ostream& out);
void WriteDistributionPointsBody(const Krnl::RefPtr<asn1::AObj>& root,
                                 const Krnl::RefPtr<std::string>& input, std::ostream& out);
void WriteInfoAccessBody(const Krnl::RefPtr<asn1::AObj>& root,
                         const Krnl::RefPtr<std::string>& input, std::ostream& out);

}  // namespace x509
