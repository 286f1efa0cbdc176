// Whether a CRL can answer for a certificate: it must come from the
// certificate's issuer (the same issuer Name encoding and, when both carry
// one, the same authority key identifier) and be a complete list for it:
// current (thisUpdate not ahead, nextUpdate not passed; a list without
// nextUpdate answers), not a delta CRL, and with an issuingDistributionPoint
// whose scope covers the certificate (RFC 5280 section 6.3.3). The list's
// signature is not verified.
#pragma once

#include <cstdint>
#include <string>

#include "host/cert_reader.h"
#include "host/crl_reader.h"

namespace krohost {

// What the check needs of the certificate, read through the certificate module.
struct CertFacts {
  std::string serial;              // INTEGER content of the serial number
  std::string issuerDer;           // the issuer Name's whole encoding
  std::string authorityKeyId;      // DER of the authorityKeyIdentifier value; empty: none
  std::string distributionPoints;  // DER of the cRLDistributionPoints value; empty: none
  bool isCA = false;
};

// What the check needs of the list, read through the CRL module.
struct ListFacts {
  std::string issuerDer;
  std::string authorityKeyId;  // DER of the authorityKeyIdentifier value; empty: none
  std::string thisUpdate;      // UTCTime text
  std::string nextUpdate;      // time text; empty: none
  bool nextUpdateGeneralized = false;
  bool delta = false;
  std::string issuingPoint;  // DER of the issuingDistributionPoint value; empty: none
};

// The certificate behind `handle` (decoded). False with the slot's status
// in `status` when a slot the check needs fails.
bool ReadCertFacts(const CertReader& cert, int32_t handle, CertFacts* facts, kroStatus* status);

// The list behind `handle` (decoded). False with the reason in `problem`.
bool ReadListFacts(const CrlReader& crl, int32_t handle, ListFacts* facts, std::string* problem);

// Empty when the list can answer for the certificate at `now` (seconds
// since 1970, UTC); otherwise why not, as a sentence that follows the
// list's name: "is not from the certificate's issuer: ..." or "cannot
// answer for the certificate: ...".
std::string WhyListCannotAnswer(const CertFacts& cert, const ListFacts& list, int64_t now);

// Seconds since 1970 (UTC) of a UTCTime (YYMMDDHHMM[SS]Z) or GeneralizedTime
// (YYYYMMDDHHMMSS[.fraction]Z) text; false for any other text.
bool TimeSeconds(const std::string& text, bool generalized, int64_t* seconds);

}  // namespace krohost
