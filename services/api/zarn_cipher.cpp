// Kind 5: the cipher family, passed through to "kroCipher.ols" with the
// parameters, key and IV that the last Open stored.
#include "services/api/family.h"
#include "services/api/zarn_api.h"

using namespace kroServices;
using Krnl::CkroCipherModule;
using App::CipherBinding;

namespace {

// Fixes the module class to the cipher clone. A handle that is not live as one, or whose facet is
// empty, gives KRO_E_INVALID_ARG and op never runs.
template <typename Op>
kroStatus OnCipher(ZarnHandle h, Op op) {
  return OnFacet<CkroCipherModule>(h, op);
}

// The four symmetric entries differ only in which. The lambda captures the words by reference,
// which holds because OnCipher calls it before returning.
kroStatus Crypt(ZarnHandle h, CipherBinding::Entry which, ZarnWord a, ZarnWord b, ZarnWord c,
                ZarnWord d) {
  return OnCipher(h, [&](CipherBinding& f) { return f.Crypt(which, a, b, c, d); });
}

}  // namespace

extern "C" {

kroStatus ZARN_Cipher_GetProviders(char*** outArray, int32_t* outCount) {
  return GetProvidersOf(Krnl::kCipher, outArray, outCount);
}

kroStatus ZARN_Cipher_GetFormats(const char* provider, char*** outArray, int32_t* outCount) {
  return GetFormatsOf(Krnl::kCipher, provider, outArray, outCount);
}

kroStatus ZARN_Cipher_Open(const char* provider, const char* format, int32_t param1,
                           int32_t param2, const char* key, int32_t keyLength, const char* iv,
                           int32_t ivLength, ZarnHandle* out) {
  // Checked before any clone is made, so a refused call does no registry work.
  if (provider == nullptr || format == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  if (keyLength < 0 || ivLength < 0) return KRO_E_INVALID_ARG;
  // A provider the registry cannot serve, or one whose clone is not a cipher module, ends here
  // without a handle.
  auto clone = NewClone<CkroCipherModule>(provider);
  if (!clone || !clone->facet) return KRO_E_INVALID_ARG;
  // Storing happens before IssueHandle, so a handle never becomes live without its parameters, key
  // and IV.
  clone->facet->Store(param1, param2, key, keyLength, iv, ivLength);
  // If registration fails, IssueHandle frees the clone and returns KRO_E_FAILED; *out is written
  // only on success.
  return IssueHandle(std::move(clone), out);
}

kroStatus ZARN_Cipher_Encrypt(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c, ZarnWord d) {
  return Crypt(h, CipherBinding::kEncrypt, a, b, c, d);
}
kroStatus ZARN_Cipher_Decrypt(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c, ZarnWord d) {
  return Crypt(h, CipherBinding::kDecrypt, a, b, c, d);
}
kroStatus ZARN_Cipher_EncryptFile(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c, ZarnWord d) {
  return Crypt(h, CipherBinding::kEncryptFile, a, b, c, d);
}
kroStatus ZARN_Cipher_DecryptFile(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c, ZarnWord d) {
  return Crypt(h, CipherBinding::kDecryptFile, a, b, c, d);
}
kroStatus ZARN_Cipher_EncryptRSA(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c, ZarnWord d) {
  // RSA goes to its own facet method instead of a Crypt entry.
  return OnCipher(h, [&](CipherBinding& f) { return f.EncryptRSA(a, b, c, d); });
}
kroStatus ZARN_Cipher_EncryptBlock_Init(ZarnHandle h) {
  // No words: the entry alone tells the facet which direction to prepare.
  return OnCipher(h, [](CipherBinding& f) { return f.BlockInit(CipherBinding::kEncryptBlockInit); });
}
kroStatus ZARN_Cipher_DecryptBlock_Init(ZarnHandle h) {
  return OnCipher(h, [](CipherBinding& f) { return f.BlockInit(CipherBinding::kDecryptBlockInit); });
}
kroStatus ZARN_Cipher_EncryptBlock_Update(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                          ZarnWord d) {
  return OnCipher(h, [&](CipherBinding& f) {
    return f.BlockUpdate(CipherBinding::kEncryptBlockUpdate, a, b, c, d);
  });
}
kroStatus ZARN_Cipher_DecryptBlock_Update(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                          ZarnWord d) {
  return OnCipher(h, [&](CipherBinding& f) {
    return f.BlockUpdate(CipherBinding::kDecryptBlockUpdate, a, b, c, d);
  });
}
kroStatus ZARN_Cipher_EncryptBlock_Final(ZarnHandle h, ZarnWord a, ZarnWord b) {
  return OnCipher(h, [&](CipherBinding& f) { return f.EncryptBlockFinal(a, b); });
}
kroStatus ZARN_Cipher_DecryptBlock_Final(ZarnHandle h) {
  return OnCipher(h, [](CipherBinding& f) { return f.DecryptBlockFinal(); });
}
kroStatus ZARN_Cipher_GetRandom(ZarnHandle h, ZarnWord a, ZarnWord b) {
  return OnCipher(h, [&](CipherBinding& f) { return f.GetRandom(a, b); });
}
kroStatus ZARN_Cipher_Close(ZarnHandle h) {
  // The facet's Close runs first, while the clone is still registered; only then is the handle
  // unregistered.
  return CloseHandle<CkroCipherModule>(h, [](CipherBinding& f) { f.Close(); });
}

}  // extern "C"
