/*
 * Maps a revocation reason code to its name by indexing a fixed table of eleven names, with code 7
 * holding an empty entry.
 */
#include "modules/pkix/extensions/crl_reason.h"

namespace x509 {

std::string CrlReasonName(uint8_t reason) {
  // Indexed by code; 7 has no name.
  static constexpr const char* kNames[] = {
      "unspecified",    "keyCompromise",   "cACompromise",       "affiliationChanged",
      "superseded",     "cessationOfOperation", "certificateHold", "",
      "removeFromCRL",  "privilegeWithdrawn",   "aACompromise",
  };
  // Codes 11 to 255, 0xFF among them, fall past the eleven entries and give an empty string.
  if (reason >= sizeof(kNames) / sizeof(kNames[0])) return {};
  return kNames[reason];
}

}  // namespace x509
