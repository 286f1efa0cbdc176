// Strict readers of the extensions that decide whether a CRL can answer for
// a certificate: authorityKeyIdentifier, basicConstraints,
// cRLDistributionPoints and issuingDistributionPoint, as RFC 5280 defines them in DER. A field of
// another tag or form (constructed where primitive is defined, or the
// reverse), out of order or twice, a BOOLEAN of other than one octet, a
// GeneralName or DistributionPointName of no known choice, a ReasonFlags
// BIT STRING whose unused-bits octet does not fit: the value does not read.
// Two relaxations keep ordinary lists readable: a BOOLEAN's one octet is
// TRUE unless it is 00, and an explicit FALSE (which DER leaves out) reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace krohost {

// ReasonFlags as a mask: bit n of the BIT STRING at (1 << n). The eight
// reasons are bits 1 (keyCompromise) to 8 (aACompromise); bit 0 is unused.
using ReasonMask = uint16_t;
inline constexpr ReasonMask kAllReasons = 0x1FE;

// The names of the reasons in `mask` ("keyCompromise, cACompromise").
std::string ReasonNames(ReasonMask mask);

struct DistributionPoint {
  bool named = false;
  // GeneralName encodings; a name relative to the CRL issuer as the
  // directoryName it stands for.
  std::vector<std::string> names;
  ReasonMask reasons = kAllReasons;  // all eight without a reasons field
  bool hasCrlIssuer = false;
  std::vector<std::string> crlIssuer;  // GeneralName encodings
};

struct IssuingPoint {
  bool named = false;
  std::vector<std::string> names;  // as in DistributionPoint
  bool onlyUser = false;
  bool onlyCA = false;
  bool someReasons = false;
  bool indirect = false;
  bool onlyAttribute = false;
};

// The keyIdentifier of an authorityKeyIdentifier value (extnValue content):
// none when the field is absent; a field that is present counts, even empty.
bool ReadAuthorityKeyId(std::string_view value, std::optional<std::string>* keyId);

// The cA flag of a basicConstraints value (extnValue content):
//   BasicConstraints ::= SEQUENCE { cA BOOLEAN DEFAULT FALSE,
//                                   pathLenConstraint INTEGER (0..MAX) OPTIONAL }
// cA is read as the other BOOLEANs here are (one octet, TRUE unless 00), so
// a certificate is a CA by the rule that reads the list's scope flags.
bool ReadBasicConstraints(std::string_view value, bool* isCA);

// The cRLDistributionPoints value of a certificate whose issuer Name is
// `issuerDer`: at least one point. Names relative to the CRL issuer are
// written out in full up to a bound of about a megabyte beyond the sizes
// given; past it the value does not read.
bool ReadDistributionPoints(std::string_view value, std::string_view issuerDer,
                            std::vector<DistributionPoint>* out);

// The issuingDistributionPoint value of a list whose issuer Name is `issuerDer`.
bool ReadIssuingPoint(std::string_view value, std::string_view issuerDer, IssuingPoint* out);

// GeneralName encodings to look names up in: a directoryName matches as
// NamesMatch compares names, any other name octet for octet. A hash set of
// the names' keys, so a lookup costs the size of the names looked up.
class GeneralNameSet {
 public:
  explicit GeneralNameSet(const std::vector<std::string>& names);
  // Whether one of `names` is in the set.
  bool ContainsAnyOf(const std::vector<std::string>& names) const;

 private:
  std::unordered_set<std::string> keys_;
};

}  // namespace krohost
