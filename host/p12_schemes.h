// The password-based encryption schemes a PKCS#12 file uses, read from the
// file itself, so that a refused decryption can say whether the password or
// the scheme is the cause.
#pragma once

#include <string>
#include <vector>

namespace krohost {

struct P12Scheme {
  std::string part;     // "encrypted data" or "shrouded key bag"
  std::string oid;      // the AlgorithmIdentifier's OID
  std::string name;     // its name, or empty
  std::string details;  // PBES2: "key derivation OID (name), cipher OID (name)"
  bool moduleReads = false;
};

// One entry per encryptedData content and per pkcs8ShroudedKeyBag of the
// DER PFX, in file order; empty when the layout does not read.
std::vector<P12Scheme> ReadP12Schemes(const std::string& pfx);

}  // namespace krohost
