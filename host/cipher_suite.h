// The reference host's cipher suite: the CipherSuiteTable it hands to the
// PKCS#12 module, with the two ciphers of the PKCS#12 PBE schemes over
// Crypto++ (three-key triple DES in CBC mode, RC2 in CBC mode with a 40-bit
// effective key), both with PKCS#5 padding removed.
#pragma once

#include <array>
#include <cstdint>

#include "kernel/contract/cipher_suite_table.h"

namespace krohost {

// Open: the provider and format texts of the suite, a known (cipher, hash)
// pair, a key of the cipher's length (24 bytes for triple DES, 5 for RC2) and
// an 8-byte IV; *context := a new context. Anything else is
// KRO_E_INVALID_ARG (unknown texts or pair: KRO_E_NOT_SUPPORTED).
kroStatus CipherSuiteOpen(const char* provider, const char* format, int32_t cipherId,
                          int32_t hashId, const uint8_t* key, int32_t keyLength,
                          const uint8_t* iv, int32_t ivLength, intptr_t* context);
// Decrypts a whole message: a length that is not a multiple of 8 or a bad
// padding is KRO_E_DECRYPT. *plain is malloc'd (released with free).
kroStatus CipherSuiteDecrypt(intptr_t context, const uint8_t* data, int32_t length,
                             uint8_t** plain, int32_t* plainLength);
// Wipes and frees the context.
kroStatus CipherSuiteClose(intptr_t context);
// The other slots of the table.
kroStatus CipherSuiteNotSupported();

// The table and the host record that points to it; Install writes the
// record's address at FacetBlock word 572.
struct CipherSuiteRecord {
  CipherSuiteRecord();
  void Install(Krnl::HostWord* facetBlock);
  std::array<Krnl::HostWord, Krnl::kCipherSuiteSlots> table{};
  std::array<Krnl::HostWord, 1> record{};
};

}  // namespace krohost
