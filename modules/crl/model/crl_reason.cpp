/*
 * Maps a CRLReason code to its name through a table indexed by code.
 */
#include "modules/crl/model/crl_reason.h"

namespace crl {

std::string CrlReasonName(uint8_t reason) {
  static constexpr const char* kNames[] = {
      "unspecified", "keyCompromise", "cACompromise", "affiliationChanged",
      "superseded", "cessationOfOperation", "certificateHold", "",
      "removeFromCRL", "privilegeWithdrawn", "aACompromise"};
  // Codes past the table's eleven entries, such as 0xFF, yield empty text, like unused code 7.
  return reason < std::size(kNames) ? kNames[reason] : "";
}

}  // namespace crl
