// Password-based decryption of PKCS#12 bags: the PKCS#12 key derivation
// (RFC 7292 Appendix B, SHA-1) in the module, the cipher through the host's
// CipherSuiteTable.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/asn1/node_reader.h"
#include "kernel/contract/cipher_suite_table.h"

namespace p12 {

// The row of the PBE table for `oid` (dotted text): pbeWithSHAAnd3-
// KeyTripleDES-CBC or pbeWithSHAAnd40BitRC2-CBC. False, outputs untouched,
// for any other OID.
bool LookupPbeAlgorithm(const std::string& oid, int32_t* cipherId, int32_t* hashId,
                        int32_t* keyLength, int32_t* ivLength);

// Highest PBE iteration count read. Real files use 2048 or fewer; a hostile
// count of four billion must not keep the caller busy for hours.
inline constexpr uint32_t kMaxPbeIterations = 1000000;

// The iteration count of a PBE parameter: an INTEGER node from 1 to
// kMaxPbeIterations. False for any other node, a negative or zero value, or
// one above the cap.
bool ReadIterationCount(const asn1::Node& node, const asn1::Input& input, uint32_t* iterations);

// RFC 7292 B.2 with SHA-1: `length` bytes for `purpose` (1 key, 2 IV) from
// the password bytes as given (BMPString with its 00 00 terminator, as the
// host passes them), the salt and the iteration count. Crypto++ may throw.
void DerivePkcs12Key(uint8_t* out, size_t length, uint8_t purpose, const std::string& password,
                     const std::string& salt, uint32_t iterations);

// The nodes of one encrypted item and the byte string they were parsed from.
struct PbeItem {
  asn1::Node oid;         // AlgorithmIdentifier.algorithm
  asn1::Node salt;        // pkcs-12PbeParams.salt
  asn1::Node iterations;  // pkcs-12PbeParams.iterations
  asn1::Node content;     // the encrypted octets
  asn1::Input input;
};

// Most iterations one decode derives with, summed over every key and IV
// derivation (two per encrypted item: each key bag and the certificate
// SafeContents). Real files need a few thousand; without this bound a file of
// many key bags, each within kMaxPbeIterations, keeps one decode busy for
// minutes. 10,000,000 iterations take about 2 s.
inline constexpr uint64_t kMaxDerivationIterations = 10000000;

// The iterations PbeDecrypt derives with for `item`: twice its count (key and
// IV); 0 when the count is not one PbeDecrypt takes (it fails without
// deriving then).
uint64_t PbeDerivationIterations(const PbeItem& item);

// Derives key and IV, opens the host's cipher, decrypts the content and
// closes the cipher again (exactly one Close after every Open that gave a
// context). `plain` := the plaintext; false on any failure (an unknown
// scheme, an iteration count out of range, a missing or refusing cipher, no
// plaintext). Derived bytes, key, IV and the host's plaintext buffer are
// wiped before they are released. Crypto++ may throw. A failed allocation,
// the module's own or a KRO_E_NO_MEMORY from the cipher suite's Open or
// Decrypt, throws std::bad_alloc: out of memory is no failed decryption.
bool PbeDecrypt(const Krnl::CipherSuiteCalls& cipher, const PbeItem& item,
                const std::string& password, std::string& plain);

// Overwrites the string's bytes with zeros (not optimised away).
void WipeString(std::string& s);

}  // namespace p12
