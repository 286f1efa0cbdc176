/*
 * Resolves the sixteen kroCipher entry points by name from the host-loaded library and forwards
 * calls to them. It adds the context word and, where the function type takes them, the two stored
 * parameters and the stored key and IV. Store fills that shared state, so Crypt, EncryptRSA and
 * BlockInit send zeros and an empty key and IV until a Store has run. Each call returns
 * KRO_E_UNAVAILABLE when its own entry point did not resolve, so a partly bound library still
 * serves the entries it has.
 */
#include "services/facets/cipher_binding.h"

#include "services/facets/library_calls.h"

namespace App {

// Kept in the same order as Entry, since At indexes the slots by Entry value.
const char* const CipherBinding::kNames[kEntryCount] = {
    "kroCipher_GetProvider",         "kroCipher_GetFormat",
    "kroCipher_Open",                "kroCipher_Encrypt",
    "kroCipher_EncryptRSA",          "kroCipher_Decrypt",
    "kroCipher_EncryptFile",         "kroCipher_DecryptFile",
    "kroCipher_EncryptBlock_Init",   "kroCipher_DecryptBlock_Init",
    "kroCipher_EncryptBlock_Update", "kroCipher_DecryptBlock_Update",
    "kroCipher_EncryptBlock_Final",  "kroCipher_DecryptBlock_Final",
    "kroCipher_GetRandom",           "kroCipher_Close",
};

// A null library leaves every slot null and the binding unavailable; otherwise resolved slots are
// kept even when others miss.
CipherBinding::CipherBinding(void* library) {
  if (library != nullptr) {
    available_ = kroServices::BindEntryPoints(library, kNames, entries_, kEntryCount);
  }
}

kroStatus CipherBinding::GetProvider(char** text, int32_t* length) {
  const auto fn = At<TextFn>(kGetProvider);
  return fn != nullptr ? fn(text, length) : KRO_E_UNAVAILABLE;
}

kroStatus CipherBinding::GetFormat(char** text, int32_t* length) {
  const auto fn = At<TextFn>(kGetFormat);
  return fn != nullptr ? fn(text, length) : KRO_E_UNAVAILABLE;
}

// A null key or IV, or a length of 0 or less, keeps the previous value: Store(1, 2, nullptr, 0,
// iv, 16) changes the parameters and the IV but leaves the earlier key.
void CipherBinding::Store(int32_t p1, int32_t p2, const char* key, int32_t keyLength,
                          const char* iv, int32_t ivLength) {
  p1_ = p1;
  p2_ = p2;
  if (key != nullptr && keyLength > 0) key_.assign(key, static_cast<size_t>(keyLength));
  if (iv != nullptr && ivLength > 0) iv_.assign(iv, static_cast<size_t>(ivLength));
}

// which picks the entry that is called as a CryptFn; a and b go before the key, and c and d go
// after the IV.
kroStatus CipherBinding::Crypt(Entry which, Word a, Word b, Word c, Word d) {
  const auto fn = At<CryptFn>(which);
  if (fn == nullptr) return KRO_E_UNAVAILABLE;
  return fn(context_, p1_, p2_, a, b, key_.data(), KeyLength(), iv_.data(), IvLength(), c, d);
}

kroStatus CipherBinding::EncryptRSA(Word a, Word b, Word c, Word d) {
  const auto fn = At<RsaFn>(kEncryptRSA);
  return fn != nullptr ? fn(context_, a, b, key_.data(), KeyLength(), c, d) : KRO_E_UNAVAILABLE;
}

kroStatus CipherBinding::BlockInit(Entry which) {
  const auto fn = At<BlockInitFn>(which);
  if (fn == nullptr) return KRO_E_UNAVAILABLE;
  return fn(context_, p1_, p2_, key_.data(), KeyLength(), iv_.data(), IvLength());
}

kroStatus CipherBinding::BlockUpdate(Entry which, Word a, Word b, Word c, Word d) {
  const auto fn = At<Words4Fn>(which);
  return fn != nullptr ? fn(context_, a, b, c, d) : KRO_E_UNAVAILABLE;
}

kroStatus CipherBinding::EncryptBlockFinal(Word a, Word b) {
  const auto fn = At<Words2Fn>(kEncryptBlockFinal);
  return fn != nullptr ? fn(context_, a, b) : KRO_E_UNAVAILABLE;
}

kroStatus CipherBinding::DecryptBlockFinal() {
  const auto fn = At<ContextFn>(kDecryptBlockFinal);
  return fn != nullptr ? fn(context_) : KRO_E_UNAVAILABLE;
}

kroStatus CipherBinding::GetRandom(Word a, Word b) {
  const auto fn = At<Words2Fn>(kGetRandom);
  return fn != nullptr ? fn(context_, a, b) : KRO_E_UNAVAILABLE;
}

kroStatus CipherBinding::Close() {
  const auto fn = At<ContextFn>(kClose);
  return fn != nullptr ? fn(context_) : KRO_E_UNAVAILABLE;
}

}  // namespace App
