// Stand-in of the outside cipher module "kroCipher.ols": records each call.
#include "fake_recorder.h"

using W = intptr_t;
using fake::Bytes;
using fake::Record;
using fake::Words;

// Defines an exported function of this eleven-parameter shape. It passes Record one string of the
// function's name, the five words, the key and iv bytes and the last two words, in parameter
// order, then returns fake::g_result.
#define CRYPT_FN(name)                                                                          \
  FAKE_EXPORT uint32_t name(W ctx, int32_t p1, int32_t p2, W a, W b, const char* key,           \
                            int32_t keyLength, const char* iv, int32_t ivLength, W c, W d) {    \
    Record(std::string(#name) + Words({ctx, p1, p2, a, b}) + Bytes(key, keyLength) +            \
           Bytes(iv, ivLength) + Words({c, d}));                                                 \
    return fake::g_result;                                                                      \
  }

// Hands back the text in fake::g_provider through fake::CopyText.
FAKE_EXPORT uint32_t kroCipher_GetProvider(char** text, int32_t* length) {
  return fake::CopyText(fake::g_provider, text, length);
}
FAKE_EXPORT uint32_t kroCipher_GetFormat(char** text, int32_t* length) {
  // The format text is fixed.
  return fake::CopyText("Korvalis Cipher Suite", text, length);
}
// Records first, then writes the fixed context 77 when ctx is non-null.
FAKE_EXPORT uint32_t kroCipher_Open(W* ctx) {
  Record("kroCipher_Open");
  if (ctx != nullptr) *ctx = 77;
  return fake::g_result;
}
// All four whole-buffer calls share the CRYPT_FN shape.
CRYPT_FN(kroCipher_Encrypt)
CRYPT_FN(kroCipher_Decrypt)
CRYPT_FN(kroCipher_EncryptFile)
CRYPT_FN(kroCipher_DecryptFile)
FAKE_EXPORT uint32_t kroCipher_EncryptRSA(W ctx, W a, W b, const char* key, int32_t keyLength,
                                          W c, W d) {
  // Like CRYPT_FN, but with no p1, p2 or iv.
  Record("kroCipher_EncryptRSA" + Words({ctx, a, b}) + Bytes(key, keyLength) + Words({c, d}));
  return fake::g_result;
}
// The CRYPT_FN shape without the two trailing words.
#define INIT_FN(name)                                                                        \
  FAKE_EXPORT uint32_t name(W ctx, int32_t p1, int32_t p2, const char* key, int32_t keyLength, \
                            const char* iv, int32_t ivLength) {                               \
    Record(std::string(#name) + Words({ctx, p1, p2}) + Bytes(key, keyLength) +                \
           Bytes(iv, ivLength));                                                              \
    return fake::g_result;                                                                    \
  }
INIT_FN(kroCipher_EncryptBlock_Init)
INIT_FN(kroCipher_DecryptBlock_Init)
FAKE_EXPORT uint32_t kroCipher_EncryptBlock_Update(W ctx, W a, W b, W c, W d) {
  Record("kroCipher_EncryptBlock_Update" + Words({ctx, a, b, c, d}));
  return fake::g_result;
}
FAKE_EXPORT uint32_t kroCipher_DecryptBlock_Update(W ctx, W a, W b, W c, W d) {
  Record("kroCipher_DecryptBlock_Update" + Words({ctx, a, b, c, d}));
  return fake::g_result;
}
FAKE_EXPORT uint32_t kroCipher_EncryptBlock_Final(W ctx, W a, W b) {
  Record("kroCipher_EncryptBlock_Final" + Words({ctx, a, b}));
  return fake::g_result;
}
// Only the context word is recorded.
FAKE_EXPORT uint32_t kroCipher_DecryptBlock_Final(W ctx) {
  Record("kroCipher_DecryptBlock_Final" + Words({ctx}));
  return fake::g_result;
}
FAKE_EXPORT uint32_t kroCipher_GetRandom(W ctx, W a, W b) {
  Record("kroCipher_GetRandom" + Words({ctx, a, b}));
  return fake::g_result;
}
#ifndef FAKE_WITHOUT_CLOSE
// Builds with FAKE_WITHOUT_CLOSE lack this symbol.
FAKE_EXPORT uint32_t kroCipher_Close(W ctx) {
  Record("kroCipher_Close" + Words({ctx}));
  return fake::g_result;
}
#endif
