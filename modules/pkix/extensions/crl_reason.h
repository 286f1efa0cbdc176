// Names of the revocation reasons of CRL entries and OCSP responses.
//
//   CRLReason ::= ENUMERATED {
//     unspecified (0), keyCompromise (1), cACompromise (2),
//     affiliationChanged (3), superseded (4), cessationOfOperation (5),
//     certificateHold (6), -- value 7 is not used
//     removeFromCRL (8), privilegeWithdrawn (9), aACompromise (10) }
#pragma once

#include <cstdint>
#include <string>

namespace x509 {

// The name of reason code `reason` ("unspecified" .. "aACompromise"); empty
// for 7, for codes above 10 and for 0xFF (no reason).
std::string CrlReasonName(uint8_t reason);

}  // namespace x509
