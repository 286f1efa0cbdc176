/*
 * Derives the per-user AES key and IV from the user's name, SID text and profile folder through
 * chained SHA-256, and runs AES-CBC with PKCS padding through Crypto++. Each intermediate digest,
 * input and output buffer is wiped with explicit_bzero before it is dropped or reused. Failures
 * come back as kroStatus values; Crypto++ and allocation exceptions are caught here and never
 * reach the caller.
 */
#include "configstore/natives/user_cipher.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>
#include <string.h>

#include <new>

#include "configstore/identity/identity_source.h"

namespace krodb {
namespace {

// Sixteen bytes serve as both the AES-128 key length and the CBC IV length, the AES block size.
constexpr size_t kCipherBytes = 16;

// Three chained digests: H(H(H(a) | b) | c).
kroStatus ChainedDigest(const std::string& a, const std::string& b, const std::string& c,
                        std::vector<unsigned char>* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  std::string digest;
  // Sha256OfString refuses empty input, so an empty identity text fails the derivation with
  // KRO_E_INVALID_ARG.
  kroStatus status = Sha256OfString(a, &digest);
  for (const std::string* part : {&b, &c}) {
    if (status != KRO_OK) break;
    // Each round hashes the 32 raw digest bytes followed by the next text, and the joined input is
    // wiped after use.
    std::string input = digest + *part;
    status = Sha256OfString(input, &digest);
    SecureWipe(&input);
  }
  // A SHA-256 digest has 32 bytes, so only its first 16 are kept.
  if (status == KRO_OK && digest.size() < kCipherBytes) status = KRO_E_DECODE;
  if (status == KRO_OK) {
    try {
      out->assign(kCipherBytes, 0);
      for (size_t i = 0; i < kCipherBytes; ++i) (*out)[i] = static_cast<unsigned char>(digest[i]);
    } catch (const std::bad_alloc&) {
      status = KRO_E_NO_MEMORY;
    }
  }
  SecureWipe(&digest);
  return status;
}

}  // namespace

void SecureWipe(void* data, size_t size) {
  // Null or zero-sized input does nothing, so empty strings and vectors can be passed safely.
  if (data != nullptr && size != 0) explicit_bzero(data, size);
}
void SecureWipe(std::string* s) {
  if (s != nullptr) SecureWipe(s->data(), s->size());
}
void SecureWipe(std::vector<unsigned char>* v) {
  if (v != nullptr) SecureWipe(v->data(), v->size());
}

kroStatus Sha256OfString(const std::string& bytes, std::string* digest) {
  if (bytes.empty() || digest == nullptr) return KRO_E_INVALID_ARG;
  try {
    CryptoPP::SHA256 hash;
    unsigned char scratch[CryptoPP::SHA256::DIGESTSIZE];
    hash.CalculateDigest(scratch, reinterpret_cast<const CryptoPP::byte*>(bytes.data()),
                         bytes.size());
    // The old digest text is wiped before it is replaced, so a reused buffer keeps no earlier
    // digest.
    SecureWipe(digest);
    digest->assign(reinterpret_cast<const char*>(scratch), sizeof scratch);
    SecureWipe(scratch, sizeof scratch);
  } catch (const CryptoPP::Exception&) {
    return KRO_E_FAILED;
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
  return KRO_OK;
}

kroStatus DeriveUserCipherKey(std::vector<unsigned char>* out) {
  const UserIdentity id = CurrentUserIdentity();
  return ChainedDigest(id.name, id.sidText, id.profileFolder, out);
}

kroStatus DeriveUserCipherIv(std::vector<unsigned char>* out) {
  const UserIdentity id = CurrentUserIdentity();
  return ChainedDigest(id.profileFolder, id.name, id.sidText, out);
}

kroStatus UserCipherTransform(bool encrypt, const std::vector<unsigned char>& key,
                              const std::vector<unsigned char>& iv,
                              const std::vector<unsigned char>& input, std::string* output) {
  // Key and IV must be exactly 16 bytes. The sizes are checked before any Crypto++ call, because
  // the mode constructors read iv as a full block.
  if (output == nullptr || key.size() != kCipherBytes || iv.size() != kCipherBytes) {
    return KRO_E_INVALID_ARG;
  }
  try {
    SecureWipe(output);
    output->clear();
    output->reserve(input.size() + kCipherBytes);  // no reallocation leaves copies behind
    if (encrypt) {
      CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption mode(key.data(), key.size(), iv.data());
      // With pumpAll true, the whole input runs through the filter in this statement. The source
      // owns and deletes the filter and sink created with new.
      CryptoPP::StringSource(input.data(), input.size(), true,
                             new CryptoPP::StreamTransformationFilter(
                                 mode, new CryptoPP::StringSink(*output),
                                 CryptoPP::BlockPaddingSchemeDef::PKCS_PADDING));
    } else {
      CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption mode(key.data(), key.size(), iv.data());
      // A wrong ciphertext length or bad padding makes the filter throw a CryptoPP::Exception,
      // which the handler below turns into KRO_E_FAILED.
      CryptoPP::StringSource(input.data(), input.size(), true,
                             new CryptoPP::StreamTransformationFilter(
                                 mode, new CryptoPP::StringSink(*output),
                                 CryptoPP::BlockPaddingSchemeDef::PKCS_PADDING));
    }
  } catch (const CryptoPP::Exception&) {
    // A partial plaintext may already be in the output when the exception is thrown, so it is
    // wiped before being cleared.
    SecureWipe(output);
    output->clear();
    return KRO_E_FAILED;
  } catch (const std::bad_alloc&) {
    SecureWipe(output);
    output->clear();
    return KRO_E_NO_MEMORY;
  }
  return KRO_OK;
}

}  // namespace krodb
