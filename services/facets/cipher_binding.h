// Kind 5: the outside cipher module "kroCipher.ols". Every cipher handle
// shares one binding, and with it the parameters, key and IV that the last
// ZARN_Cipher_Open stored.
#pragma once

#include <cstdint>
#include <string>

#include "services/facets/facet_base.h"

namespace App {

// Words passed through between the host and the module are pointer-sized.
using Word = intptr_t;

class CipherBinding final : public CkroFacetBase {
 public:
  using TextFn = kroStatus (*)(char** text, int32_t* length);
  using CryptFn = kroStatus (*)(Word context, int32_t p1, int32_t p2, Word a, Word b,
                                const char* key, int32_t keyLength, const char* iv,
                                int32_t ivLength, Word c, Word d);
  using RsaFn = kroStatus (*)(Word context, Word a, Word b, const char* key, int32_t keyLength,
                              Word c, Word d);
  using BlockInitFn = kroStatus (*)(Word context, int32_t p1, int32_t p2, const char* key,
                                    int32_t keyLength, const char* iv, int32_t ivLength);
  // Block updates take four further words, the final block of an encryption
  // and the random source two: the words the host passes on.
  using Words4Fn = kroStatus (*)(Word context, Word a, Word b, Word c, Word d);
  using Words2Fn = kroStatus (*)(Word context, Word a, Word b);
  using ContextFn = kroStatus (*)(Word context);

  // The entry points in binding order.
  enum Entry {
    kGetProvider, kGetFormat, kOpen, kEncrypt, kEncryptRSA, kDecrypt, kEncryptFile, kDecryptFile,
    kEncryptBlockInit, kDecryptBlockInit, kEncryptBlockUpdate, kDecryptBlockUpdate,
    kEncryptBlockFinal, kDecryptBlockFinal, kGetRandom, kClose, kEntryCount
  };
  static const char* const kNames[kEntryCount];

  explicit CipherBinding(void* library);

  kroStatus GetProvider(char** text, int32_t* length) override;
  kroStatus GetFormat(char** text, int32_t* length) override;
  bool IsAvailable() const override { return available_; }

  // ZARN_Cipher_Open: parameters always, key and IV only when given.
  void Store(int32_t p1, int32_t p2, const char* key, int32_t keyLength, const char* iv,
             int32_t ivLength);

  kroStatus Crypt(Entry which, Word a, Word b, Word c, Word d);
  kroStatus EncryptRSA(Word a, Word b, Word c, Word d);
  kroStatus BlockInit(Entry which);
  kroStatus BlockUpdate(Entry which, Word a, Word b, Word c, Word d);
  kroStatus EncryptBlockFinal(Word a, Word b);
  kroStatus DecryptBlockFinal();
  kroStatus GetRandom(Word a, Word b);
  kroStatus Close();

 private:
  template <typename Fn>
  Fn At(Entry e) const {
    return reinterpret_cast<Fn>(entries_[e]);
  }
  int32_t KeyLength() const { return static_cast<int32_t>(key_.size()); }
  int32_t IvLength() const { return static_cast<int32_t>(iv_.size()); }

  Word context_ = 0;  // the module's Open is never called, so this stays 0
  int32_t p1_ = 0;
  int32_t p2_ = 0;
  std::string key_;
  std::string iv_;
  void* entries_[kEntryCount] = {};
  bool available_ = false;
};

}  // namespace App
