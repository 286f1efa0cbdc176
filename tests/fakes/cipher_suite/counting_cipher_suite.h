// A stand-in for the client kernel's cipher suite: the reference host's
// ciphers (triple DES and RC2-40 in CBC mode over Crypto++) behind a
// CipherSuiteTable that counts Open, Decrypt and Close and fails on demand.
//
// One suite per process (the table holds plain C functions); tests reset it
// before each case. Not thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kernel/contract/cipher_suite_table.h"

namespace krofake {

enum class CipherFailure {
  kNone,
  kOpenRefuses,         // Open returns KRO_E_DECRYPT
  kOpenNoContext,       // Open returns KRO_OK and leaves the context 0
  kDecryptRefuses,      // Decrypt returns KRO_E_DECRYPT
  kDecryptEmpty,        // Decrypt returns KRO_OK without plaintext
  kOpenOutOfMemory,     // Open returns KRO_E_NO_MEMORY
  kDecryptOutOfMemory,  // Decrypt returns KRO_E_NO_MEMORY
};

struct CipherCounts {
  int open = 0;        // Open calls that gave a context
  int openCalls = 0;   // every Open call
  int decrypt = 0;
  int close = 0;
  int32_t lastCipherId = 0;
  int32_t lastHashId = 0;
  std::string lastProvider;
  std::string lastFormat;
  std::string lastKey;  // the key and IV of the last Open
  std::string lastIv;
};

class CountingCipherSuite {
 public:
  static CountingCipherSuite& Instance();

  void Reset(CipherFailure failure = CipherFailure::kNone);
  const CipherCounts& Counts() const { return counts_; }

  // The host record whose word 0 points to the table, for FacetBlock word 572.
  Krnl::HostWord* Record() { return record_.data(); }

 private:
  CountingCipherSuite();
  friend struct CountingCalls;
  CipherFailure failure_ = CipherFailure::kNone;
  CipherCounts counts_;
  std::array<Krnl::HostWord, Krnl::kCipherSuiteSlots> table_{};
  std::array<Krnl::HostWord, 1> record_{};
};

}  // namespace krofake
