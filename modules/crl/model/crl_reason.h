// The RFC 5280 CRLReason names.
#pragma once

#include <cstdint>
#include <string>

namespace crl {

//   CRLReason ::= ENUMERATED {
//     unspecified (0), keyCompromise (1), cACompromise (2),
//     affiliationChanged (3), superseded (4), cessationOfOperation (5),
//     certificateHold (6), -- value 7 is not used
//     removeFromCRL (8), privilegeWithdrawn (9), aACompromise (10) }
// The name of a code; empty for 7, for codes above 10 and for 0xFF.
std::string CrlReasonName(uint8_t reason);

}  // namespace crl
