// Fuzz target of the PKCS#12 module: load, decode, fetch keys and unpaired
// certificates and release over arbitrary input, in process, with every
// result buffer released so leaks show.
//
// The first input byte picks the host's cipher suite: even, the reference
// host's triple DES and RC2 (seeds are openssl files with the password
// "kro-Test1"); odd, a suite whose "decryption" hands the content back as it
// is, so mutations reach the key and certificate parsing behind the cipher.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/cipher_suite.h"
#include "kernel/contract/host_words.h"
#include "modules/pkcs12/facet/p12_slots.h"

KRO_EXPORT kroStatus DecP12_Init(Krnl::HostWord* context);

namespace {

kroStatus IdentityOpen(const char*, const char*, int32_t, int32_t, const uint8_t*, int32_t,
                       const uint8_t*, int32_t, intptr_t* context) {
  *context = 1;
  return KRO_OK;
}
kroStatus IdentityDecrypt(intptr_t, const uint8_t* data, int32_t length, uint8_t** plain,
                          int32_t* plainLength) {
  if (length <= 0) return KRO_E_DECRYPT;
  *plain = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
  if (*plain == nullptr) return KRO_E_NO_MEMORY;
  std::memcpy(*plain, data, static_cast<size_t>(length));
  *plainLength = length;
  return KRO_OK;
}
kroStatus IdentityClose(intptr_t) { return KRO_OK; }

struct Host {
  Host() {
    identityTable[Krnl::kCipherSuiteSlotOpen] = reinterpret_cast<Krnl::HostWord>(&IdentityOpen);
    identityTable[Krnl::kCipherSuiteSlotDecrypt] =
        reinterpret_cast<Krnl::HostWord>(&IdentityDecrypt);
    identityTable[Krnl::kCipherSuiteSlotClose] = reinterpret_cast<Krnl::HostWord>(&IdentityClose);
    identityRecord[0] = identityTable.data();
    context[Krnl::kHostContextFacetBlockWord] = facetBlock.data();
    if (DecP12_Init(context.data()) != KRO_OK) std::abort();
  }
  std::array<Krnl::HostWord, Krnl::kHostContextWords> context{};
  std::array<Krnl::HostWord, Krnl::kFacetBlockWords> facetBlock{};
  krohost::CipherSuiteRecord realSuite;
  std::array<Krnl::HostWord, Krnl::kCipherSuiteSlots> identityTable{};
  std::array<Krnl::HostWord, 1> identityRecord{};
};

void FreeKeys(ByteStringList* keys, int32_t count) {
  for (int32_t k = 0; keys != nullptr && k < count; ++k) {
    for (int32_t i = 0; i < keys[k].count; ++i) std::free(keys[k].items[i].bytes);
    std::free(keys[k].items);
  }
  std::free(keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host host;
  if (size == 0) return 0;
  host.facetBlock[Krnl::kFacetBlockCipherSuiteWord] =
      (data[0] & 1) != 0 ? static_cast<Krnl::HostWord>(host.identityRecord.data())
                         : static_cast<Krnl::HostWord>(host.realSuite.record.data());
  int32_t h = -1;
  if (P12Load(data + 1, static_cast<int32_t>(size - 1), &h) != KRO_OK) std::abort();
  static const char kPassword[] = "\0k\0r\0o\0-\0T\0e\0s\0t\0001\0";
  const kroStatus decoded = P12Decode(h, kPassword, sizeof(kPassword));
  if (decoded != KRO_OK && decoded != KRO_E_DECODE && decoded != KRO_E_DECRYPT) std::abort();
  ByteStringList* keys = nullptr;
  int32_t keyCount = 0;
  if (P12GetKeys(h, &keys, &keyCount) == KRO_OK) {
    if (keyCount <= 0) std::abort();
    for (int32_t k = 0; k < keyCount; ++k) {
      if (keys[k].count != 0 && keys[k].count != static_cast<int32_t>(p12::kKeyItems)) std::abort();
    }
    FreeKeys(keys, keyCount);
  }
  ByteString* certs = nullptr;
  int32_t certCount = 0;
  if (P12GetUnpairedCerts(h, &certs, &certCount) == KRO_OK) {
    for (int32_t i = 0; certs != nullptr && i < certCount; ++i) std::free(certs[i].bytes);
    std::free(certs);
  }
  P12Release(h);
  return 0;
}
