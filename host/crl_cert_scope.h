// Whether a CRL can answer for a certificate: it must come from the
// certificate's issuer (the same issuer Name as RFC 5280 section 7.1
// compares names and, when both carry one, the same authority key
// identifier) and be a complete list for it: current (thisUpdate not ahead,
// nextUpdate not passed; a list without nextUpdate answers), not a delta
// CRL, with an issuingDistributionPoint whose scope covers the certificate
// (RFC 5280 section 6.3.3), and its extensions and the certificate's read
// strictly. Both issuers must read as Names (RFC 5280 section 4.1.2.4): the
// list's entries are keyed by a text taken from its issuer's attributes, and
// no text is sure of any other encoding. When the certificate's distribution
// points through which the list answers cover only some reasons, the list
// answers only for a serial it holds. The list's signature is not verified.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/cert_reader.h"
#include "host/crl_reader.h"

namespace krohost {

// What the check needs of the certificate: the module's answers, and its
// extensions read from its DER.
struct CertFacts {
  std::string serial;     // INTEGER content of the serial number
  std::string issuerDer;  // the issuer Name's whole encoding
  // extnValue contents; none when the certificate does not carry it
  std::optional<std::string> authorityKeyId;
  std::optional<std::string> distributionPoints;
  std::optional<std::string> basicConstraints;
  // Why its extensions cannot be read (a malformed list, an extension
  // twice), as a clause; empty when they can.
  std::string extensionProblem;
};

// What the check needs of the list, read through the CRL module and from
// its tbsCertList.
struct ListFacts {
  std::string issuerDer;
  std::optional<std::string> authorityKeyId;  // extnValue content; none when absent
  std::string thisUpdate;                     // UTCTime text
  std::string nextUpdate;                     // time text; empty: none
  bool nextUpdateGeneralized = false;
  bool delta = false;  // it carries a deltaCRLIndicator
  std::optional<std::string> issuingPoint;  // extnValue content; none when absent
  std::string extensionProblem;             // as in CertFacts
};

// The certificate behind `handle` (decoded). False with the slot's status
// in `status` when a slot the check needs fails.
bool ReadCertFacts(const CertReader& cert, int32_t handle, CertFacts* facts, kroStatus* status);

// The list behind `handle` (decoded). False with the reason in `problem`.
bool ReadListFacts(const CrlReader& crl, int32_t handle, ListFacts* facts, std::string* problem);

// What a list can say about a certificate at `now` (seconds since 1970,
// UTC). Each reason is a sentence that follows the list's name: "is not
// from the certificate's issuer: ..." or "cannot answer for the
// certificate: ...".
struct ListScope {
  // Why the list cannot answer at all; empty when it can.
  std::string refusal;
  // Why it answers only "revoked": it covers some of the reasons for the
  // certificate, so a serial it does not hold is no answer. Empty when it is.
  std::string unlistedRefusal;
};
ListScope CheckListScope(const CertFacts& cert, const ListFacts& list, int64_t now);

// Seconds since 1970 (UTC) of a UTCTime (YYMMDDHHMM[SS]Z) or GeneralizedTime
// (YYYYMMDDHHMMSS[.fraction]Z) text; false for any other text.
bool TimeSeconds(const std::string& text, bool generalized, int64_t* seconds);

}  // namespace krohost
