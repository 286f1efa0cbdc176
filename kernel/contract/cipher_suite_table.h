// The host's CipherSuiteTable, through which the PKCS#12 module decrypts.
//
// FacetBlock word 572 (byte 2288) points to a host record whose word 0 points
// to the table. The table is an array of words in the order of the
// application services' sixteen cipher operations; a decoder module calls
// only Open, Decrypt and Close. A cipher context is one pointer-sized word,
// 0 meaning none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/host_words.h"
#include "kernel/runtime/kro_status.h"

namespace Krnl {

inline constexpr size_t kCipherSuiteRecordTableWord = 0;
inline constexpr size_t kCipherSuiteSlotOpen = 2;
inline constexpr size_t kCipherSuiteSlotDecrypt = 5;
inline constexpr size_t kCipherSuiteSlotClose = 15;
inline constexpr size_t kCipherSuiteSlots = 16;
static_assert(kCipherSuiteSlotOpen * 4 == 8 && kCipherSuiteSlotDecrypt * 4 == 20 &&
              kCipherSuiteSlotClose * 4 == 60);

// The texts Open is called with.
inline constexpr const char* kCipherSuiteProvider = "Brenhold Tessaril AG";
inline constexpr const char* kCipherSuiteFormat = "Korvalis Cipher Suite";

// Cipher and hash identifiers of the two PKCS#12 PBE schemes.
inline constexpr int32_t kCipherIdTripleDesCbc = 1304;  // three-key triple DES, CBC
inline constexpr int32_t kCipherIdRc2Cbc40 = 1307;      // RC2, CBC, 40-bit effective key
inline constexpr int32_t kHashIdSha1 = 1402;

extern "C" {
typedef kroStatus (*CipherOpenFn)(const char* provider, const char* format, int32_t cipherId,
                                  int32_t hashId, const uint8_t* key, int32_t keyLength,
                                  const uint8_t* iv, int32_t ivLength, intptr_t* context);
// *plain: a malloc'd buffer the caller releases with free.
typedef kroStatus (*CipherDecryptFn)(intptr_t context, const uint8_t* data, int32_t length,
                                     uint8_t** plain, int32_t* plainLength);
// The result is not looked at.
typedef kroStatus (*CipherCloseFn)(intptr_t context);
}

// The three functions a module calls, read from the FacetBlock; all NULL when
// the table cannot be reached (no FacetBlock, a NULL record or table word) or
// one of them is missing.
struct CipherSuiteCalls {
  CipherOpenFn open = nullptr;
  CipherDecryptFn decrypt = nullptr;
  CipherCloseFn close = nullptr;
  bool IsComplete() const { return open != nullptr && decrypt != nullptr && close != nullptr; }
};

inline CipherSuiteCalls FindCipherSuite(const HostWord* facetBlock) {
  CipherSuiteCalls calls;
  if (facetBlock == nullptr) return calls;
  const auto* record = static_cast<const HostWord*>(facetBlock[kFacetBlockCipherSuiteWord]);
  if (record == nullptr) return calls;
  const auto* table = static_cast<const HostWord*>(record[kCipherSuiteRecordTableWord]);
  if (table == nullptr) return calls;
  calls.open = reinterpret_cast<CipherOpenFn>(table[kCipherSuiteSlotOpen]);
  calls.decrypt = reinterpret_cast<CipherDecryptFn>(table[kCipherSuiteSlotDecrypt]);
  calls.close = reinterpret_cast<CipherCloseFn>(table[kCipherSuiteSlotClose]);
  if (!calls.IsComplete()) return CipherSuiteCalls{};
  return calls;
}

}  // namespace Krnl
