// The per-user cipher of the configuration program: AES-128-CBC with PKCS
// padding under a key and an IV derived from the user's identity at each
// call and never stored.
//
// key = first 16 bytes of SHA-256(SHA-256(SHA-256(name) | sid) | profile)
// iv  = first 16 bytes of SHA-256(SHA-256(SHA-256(profile) | name) | sid)
// The derivation is fixed: data encrypted by earlier installations must
// still decrypt.
#pragma once

#include <string>
#include <vector>

#include "kernel/runtime/kro_status.h"

namespace krodb {

// Overwrites memory in a way the compiler may not drop.
void SecureWipe(void* data, size_t size);
void SecureWipe(std::string* s);
void SecureWipe(std::vector<unsigned char>* v);

kroStatus Sha256OfString(const std::string& bytes, std::string* digest);
kroStatus DeriveUserCipherKey(std::vector<unsigned char>* out);
kroStatus DeriveUserCipherIv(std::vector<unsigned char>* out);

// AES-128-CBC with PKCS padding; KRO_E_FAILED for a wrong length or padding.
kroStatus UserCipherTransform(bool encrypt, const std::vector<unsigned char>& key,
                              const std::vector<unsigned char>& iv,
                              const std::vector<unsigned char>& input, std::string* output);

}  // namespace krodb
