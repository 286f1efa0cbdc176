// The password-based encryption schemes a PKCS#12 file uses, with their
// iteration counts and the key bags' attributes, read from the file itself,
// so that a refused decryption can say whether the password, the scheme or
// the file's form is the cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krohost {

struct P12Scheme {
  std::string part;     // "encrypted data" or "shrouded key bag"
  std::string oid;      // the AlgorithmIdentifier's OID
  std::string name;     // its name, or empty
  std::string details;  // PBES2: "key derivation OID (name), cipher OID (name)"
  bool moduleReads = false;
  // The iteration count of the legacy schemes (pkcs-12PbeParams) and of
  // PBES2's PBKDF2 (PBKDF2-params), to judge it by: INT64_MAX for one
  // larger, 0 for zero or a negative count, -1 when it is no INTEGER of at
  // least one octet or the scheme has none here.
  int64_t iterations = -1;
  // The same count as listed, as the file holds it: "2048 iterations",
  // "1 iteration", "-5 iterations", any number of digits; an INTEGER longer
  // than kListedCountOctets octets by its length ("an iteration count of
  // 300 octets", "a negative iteration count of 300 octets"). Empty where
  // `iterations` is -1.
  std::string iterationText;
  // Shrouded key bags: bagAttributes present and not empty, and a localKeyID
  // attribute with a value among them.
  bool hasAttributes = false;
  bool hasLocalKeyId = false;
};

// The longest iteration count INTEGER listed by its value, in octets
// without redundant sign octets (2048 bits, 617 digits at most). Its decimal
// conversion is quadratic in the length: so bounded, the work stays within
// a small multiple of the file's size (at most 2^31 octets).
inline constexpr size_t kListedCountOctets = 256;

// One entry per encryptedData content and per pkcs8ShroudedKeyBag of the
// DER PFX, in file order; empty when the layout does not read.
std::vector<P12Scheme> ReadP12Schemes(const std::string& pfx);

}  // namespace krohost
