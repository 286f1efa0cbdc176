#include "modules/pkcs12/pbe_decrypt.h"

#include <cryptopp/misc.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>

#include <cstdlib>
#include <new>

namespace p12 {

namespace {

struct PbeRow {
  const char* oid;
  int32_t cipherId;
  int32_t hashId;
  int32_t keyLength;
  int32_t ivLength;
};

constexpr PbeRow kPbeTable[] = {
    {"1.2.840.113549.1.12.1.3", Krnl::kCipherIdTripleDesCbc, Krnl::kHashIdSha1, 24, 8},
    {"1.2.840.113549.1.12.1.6", Krnl::kCipherIdRc2Cbc40, Krnl::kHashIdSha1, 5, 8},
};

// Frees the host's plaintext buffer after wiping it.
struct HostBuffer {
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  ~HostBuffer() {
    if (bytes != nullptr && length > 0) CryptoPP::SecureWipeBuffer(bytes, static_cast<size_t>(length));
    std::free(bytes);
  }
};

}  // namespace

bool LookupPbeAlgorithm(const std::string& oid, int32_t* cipherId, int32_t* hashId,
                        int32_t* keyLength, int32_t* ivLength) {
  for (const PbeRow& row : kPbeTable) {
    if (oid == row.oid) {
      *cipherId = row.cipherId;
      *hashId = row.hashId;
      *keyLength = row.keyLength;
      *ivLength = row.ivLength;
      return true;
    }
  }
  return false;
}

bool ReadIterationCount(const asn1::Node& node, const asn1::Input& input, uint32_t* iterations) {
  int64_t value = 0;
  if (!asn1::ReadSmallInteger(node, input, value) || value < 1 || value > kMaxPbeIterations) {
    return false;
  }
  *iterations = static_cast<uint32_t>(value);
  return true;
}

uint64_t PbeDerivationIterations(const PbeItem& item) {
  uint32_t iterations = 0;
  if (!item.input.IsSet() || !ReadIterationCount(item.iterations, item.input, &iterations)) {
    return 0;
  }
  return 2 * uint64_t{iterations};
}

void DerivePkcs12Key(uint8_t* out, size_t length, uint8_t purpose, const std::string& password,
                     const std::string& salt, uint32_t iterations) {
  // Crypto++ wants a password pointer even for the empty password.
  static const uint8_t kNoPassword = 0;
  const auto* secret = password.empty() ? &kNoPassword
                                        : reinterpret_cast<const uint8_t*>(password.data());
  CryptoPP::PKCS12_PBKDF<CryptoPP::SHA1>().DeriveKey(
      out, length, purpose, secret, password.size(),
      reinterpret_cast<const uint8_t*>(salt.data()), salt.size(), iterations, 0);
}

bool PbeDecrypt(const Krnl::CipherSuiteCalls& cipher, const PbeItem& item,
                const std::string& password, std::string& plain) {
  if (!item.salt.IsSet() || !item.content.IsSet() || !item.input.IsSet()) return false;
  uint32_t iterations = 0;
  if (!ReadIterationCount(item.iterations, item.input, &iterations)) return false;
  int32_t cipherId = 0;
  int32_t hashId = 0;
  int32_t keyLength = 0;
  int32_t ivLength = 0;
  // An OID node only: a string holding the same text names no scheme.
  if (!LookupPbeAlgorithm(asn1::OidText(item.oid, item.input), &cipherId, &hashId, &keyLength,
                          &ivLength)) {
    return false;
  }
  if (!cipher.IsComplete()) return false;
  const std::string salt = asn1::NodeContent(item.salt, item.input);
  const std::string data = asn1::NodeContent(item.content, item.input);
  if (data.size() > static_cast<size_t>(INT32_MAX)) return false;

  // SecByteBlock wipes its bytes when it is released. Each block is sized
  // when it is made: Crypto++ frees a block it resizes before it allocates
  // the new one, and a failed allocation there would leave the block to be
  // freed again by its destructor.
  CryptoPP::SecByteBlock key(static_cast<size_t>(keyLength));
  DerivePkcs12Key(key.data(), key.size(), 1, password, salt, iterations);
  CryptoPP::SecByteBlock iv(static_cast<size_t>(ivLength));
  DerivePkcs12Key(iv.data(), iv.size(), 2, password, salt, iterations);

  intptr_t context = 0;
  const kroStatus opened =
      cipher.open(Krnl::kCipherSuiteProvider, Krnl::kCipherSuiteFormat, cipherId, hashId,
                  key.data(), keyLength, iv.data(), ivLength, &context);
  // The host's cipher suite out of memory says nothing about the password.
  if (opened == KRO_E_NO_MEMORY) throw std::bad_alloc();
  if (opened != KRO_OK || context == 0) return false;
  HostBuffer out;
  const kroStatus decrypted =
      cipher.decrypt(context, reinterpret_cast<const uint8_t*>(data.data()),
                     static_cast<int32_t>(data.size()), &out.bytes, &out.length);
  cipher.close(context);
  if (decrypted == KRO_E_NO_MEMORY) throw std::bad_alloc();
  if (decrypted != KRO_OK || out.bytes == nullptr || out.length <= 0) return false;
  WipeString(plain);
  plain.assign(reinterpret_cast<const char*>(out.bytes), static_cast<size_t>(out.length));
  return true;
}

void WipeString(std::string& s) {
  if (!s.empty()) CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(s.data()), s.size());
}

}  // namespace p12
