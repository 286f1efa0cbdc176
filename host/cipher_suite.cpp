/*
 * Implements the cipher suite table the host gives the PKCS#12 module. Open checks the provider
 * and format texts and the (cipher, hash) pair, copies key and IV into a heap CipherContext and
 * returns its address as an integer context. Decrypt runs CBC decryption with padding removal over
 * a whole message and returns a malloc'd copy; Close deletes the context. CipherSuiteRecord fills
 * every table word with the not-supported stub, then puts the three real functions at their slots
 * and points the record's single word at the table, which Install stores in a facet block.
 */
#include "host/cipher_suite.h"

#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/rc2.h>
#include <cryptopp/secblock.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace krohost {

namespace {

// One per successful Open; the SecByteBlocks hold copies of the caller's key and IV.
struct CipherContext {
  int32_t cipherId = 0;
  CryptoPP::SecByteBlock key;
  CryptoPP::SecByteBlock iv;
};

// The key length of a known pair, or 0.
int32_t KeyLengthOf(int32_t cipherId, int32_t hashId) {
  // Only SHA-1 pairs are known: triple DES with SHA-1 gives 24, the same cipher with any other
  // hash gives 0 and so KRO_E_NOT_SUPPORTED.
  if (hashId != Krnl::kHashIdSha1) return 0;
  if (cipherId == Krnl::kCipherIdTripleDesCbc) return 24;
  if (cipherId == Krnl::kCipherIdRc2Cbc40) return 5;
  return 0;
}

std::string Decrypt(const CipherContext& c, const uint8_t* data, size_t length) {
  std::string plain;
  const auto run = [&](CryptoPP::StreamTransformation& mode) {
    // With pumpAll true the whole input is processed while the source is constructed; the source
    // owns the filter and the filter owns the sink, and a bad padding throws from the filter.
    CryptoPP::StringSource source(data, length, true,
                                  new CryptoPP::StreamTransformationFilter(
                                      mode, new CryptoPP::StringSink(plain),
                                      CryptoPP::BlockPaddingSchemeDef::PKCS_PADDING));
  };
  if (c.cipherId == Krnl::kCipherIdTripleDesCbc) {
    CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Decryption mode(c.key, c.key.size(), c.iv);
    run(mode);
  } else {
    // RC2 with an effective key length of 40 bits (RFC 2268).
    CryptoPP::RC2::Decryption rc2(c.key, c.key.size(), 40);
    // The external-cipher CBC mode lets the RC2 object, with its 40-bit effective length, be
    // chained in CBC.
    CryptoPP::CBC_Mode_ExternalCipher::Decryption mode(rc2, c.iv);
    run(mode);
  }
  return plain;
}

}  // namespace

kroStatus CipherSuiteOpen(const char* provider, const char* format, int32_t cipherId,
                          int32_t hashId, const uint8_t* key, int32_t keyLength,
                          const uint8_t* iv, int32_t ivLength, intptr_t* context) {
  if (provider == nullptr || format == nullptr || key == nullptr || iv == nullptr ||
      context == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  if (std::strcmp(provider, Krnl::kCipherSuiteProvider) != 0 ||
      std::strcmp(format, Krnl::kCipherSuiteFormat) != 0) {
    return KRO_E_NOT_SUPPORTED;
  }
  const int32_t expected = KeyLengthOf(cipherId, hashId);
  if (expected == 0) return KRO_E_NOT_SUPPORTED;
  // The pair being known, a wrong length is a bad argument: RC2 with a 16-byte key gives
  // KRO_E_INVALID_ARG.
  if (keyLength != expected || ivLength != 8) return KRO_E_INVALID_ARG;
  auto* c = new (std::nothrow) CipherContext();
  if (c != nullptr) c->cipherId = cipherId;
  if (c == nullptr) return KRO_E_NO_MEMORY;
  // Assign may throw on allocation; the context is deleted so nothing is left behind.
  try {
    c->key.Assign(key, static_cast<size_t>(keyLength));
    c->iv.Assign(iv, static_cast<size_t>(ivLength));
  } catch (...) {
    delete c;
    return KRO_E_NO_MEMORY;
  }
  *context = reinterpret_cast<intptr_t>(c);
  return KRO_OK;
}

kroStatus CipherSuiteDecrypt(intptr_t context, const uint8_t* data, int32_t length,
                             uint8_t** plain, int32_t* plainLength) {
  if (context == 0 || data == nullptr || length <= 0 || plain == nullptr ||
      plainLength == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  // Both ciphers use 8-byte blocks, so CBC ciphertext is whole blocks; 20 bytes are refused before
  // any decryption.
  if (length % 8 != 0) return KRO_E_DECRYPT;
  const auto* c = reinterpret_cast<const CipherContext*>(context);
  std::string out;
  try {
    out = Decrypt(*c, data, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  } catch (...) {
    return KRO_E_DECRYPT;  // bad padding
  }
  kroStatus status = KRO_E_DECRYPT;
  // An empty result, such as one 8-byte block that is all padding, is reported as KRO_E_DECRYPT
  // rather than success.
  if (!out.empty()) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(out.size()));
    if (buffer == nullptr) {
      status = KRO_E_NO_MEMORY;
    } else {
      std::memcpy(buffer, out.data(), out.size());
      *plain = buffer;
      *plainLength = static_cast<int32_t>(out.size());
      status = KRO_OK;
    }
  }
  // The plaintext copy is wiped on every path that reaches here, before the string frees it.
  CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(out.data()), out.size());
  return status;
}

kroStatus CipherSuiteClose(intptr_t context) {
  delete reinterpret_cast<CipherContext*>(context);  // SecByteBlocks wipe themselves
  return KRO_OK;
}

kroStatus CipherSuiteNotSupported() { return KRO_E_NOT_SUPPORTED; }

CipherSuiteRecord::CipherSuiteRecord() {
  // Every slot first gets the stub, so slots with no function of their own answer
  // KRO_E_NOT_SUPPORTED instead of holding null.
  for (Krnl::HostWord& word : table) {
    word = reinterpret_cast<Krnl::HostWord>(&CipherSuiteNotSupported);
  }
  table[Krnl::kCipherSuiteSlotOpen] = reinterpret_cast<Krnl::HostWord>(&CipherSuiteOpen);
  table[Krnl::kCipherSuiteSlotDecrypt] = reinterpret_cast<Krnl::HostWord>(&CipherSuiteDecrypt);
  table[Krnl::kCipherSuiteSlotClose] = reinterpret_cast<Krnl::HostWord>(&CipherSuiteClose);
  record[Krnl::kCipherSuiteRecordTableWord] = table.data();
}

void CipherSuiteRecord::Install(Krnl::HostWord* facetBlock) {
  facetBlock[Krnl::kFacetBlockCipherSuiteWord] = record.data();
}

}  // namespace krohost
