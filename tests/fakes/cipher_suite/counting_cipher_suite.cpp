/*
 * Wraps the reference host's cipher functions in a counting table. CountingCalls' static
 * functions, friends of the singleton, record their arguments in counts_, return the fault chosen
 * by Reset, and otherwise forward to krohost. The constructor fills every slot with the
 * not-supported function, then overrides Open, Decrypt and Close and points the record's table
 * word at the table.
 */
#include "tests/fakes/cipher_suite/counting_cipher_suite.h"

#include "host/cipher_suite.h"

namespace krofake {

struct CountingCalls {
  static kroStatus Open(const char* provider, const char* format, int32_t cipherId,
                        int32_t hashId, const uint8_t* key, int32_t keyLength, const uint8_t* iv,
                        int32_t ivLength, intptr_t* context) {
    CountingCipherSuite& s = CountingCipherSuite::Instance();
    CipherCounts& c = s.counts_;
    // Arguments are captured before any fault check, so a refused Open still shows what it was
    // given; a negative key or IV length stores an empty string.
    ++c.openCalls;
    c.lastProvider = provider != nullptr ? provider : "";
    c.lastFormat = format != nullptr ? format : "";
    c.lastCipherId = cipherId;
    c.lastHashId = hashId;
    c.lastKey.assign(reinterpret_cast<const char*>(key), keyLength > 0 ? keyLength : 0);
    c.lastIv.assign(reinterpret_cast<const char*>(iv), ivLength > 0 ? ivLength : 0);
    if (s.failure_ == CipherFailure::kOpenRefuses) return KRO_E_DECRYPT;
    if (s.failure_ == CipherFailure::kOpenOutOfMemory) return KRO_E_NO_MEMORY;
    // Success is reported without writing context, so the caller's value stays as it was.
    if (s.failure_ == CipherFailure::kOpenNoContext) return KRO_OK;
    const kroStatus status = krohost::CipherSuiteOpen(provider, format, cipherId, hashId, key,
                                                      keyLength, iv, ivLength, context);
    // open counts only successful calls that produced a non-zero context, while openCalls counts
    // every call.
    if (status == KRO_OK && *context != 0) ++c.open;
    return status;
  }
  static kroStatus Decrypt(intptr_t context, const uint8_t* data, int32_t length,
                           uint8_t** plain, int32_t* plainLength) {
    CountingCipherSuite& s = CountingCipherSuite::Instance();
    ++s.counts_.decrypt;
    if (s.failure_ == CipherFailure::kDecryptRefuses) return KRO_E_DECRYPT;
    // Success is reported without writing plain or plainLength.
    if (s.failure_ == CipherFailure::kDecryptEmpty) return KRO_OK;
    if (s.failure_ == CipherFailure::kDecryptOutOfMemory) return KRO_E_NO_MEMORY;
    return krohost::CipherSuiteDecrypt(context, data, length, plain, plainLength);
  }
  static kroStatus Close(intptr_t context) {
    // Close has no fault of its own and always forwards.
    ++CountingCipherSuite::Instance().counts_.close;
    return krohost::CipherSuiteClose(context);
  }
};

CountingCipherSuite& CountingCipherSuite::Instance() {
  // Built on first use and shared by every test in the process.
  static CountingCipherSuite suite;
  return suite;
}

CountingCipherSuite::CountingCipherSuite() {
  // Slots without a counting function still point at a callable function that reports not
  // supported, never at null.
  for (Krnl::HostWord& word : table_) {
    word = reinterpret_cast<Krnl::HostWord>(&krohost::CipherSuiteNotSupported);
  }
  table_[Krnl::kCipherSuiteSlotOpen] = reinterpret_cast<Krnl::HostWord>(&CountingCalls::Open);
  table_[Krnl::kCipherSuiteSlotDecrypt] =
      reinterpret_cast<Krnl::HostWord>(&CountingCalls::Decrypt);
  table_[Krnl::kCipherSuiteSlotClose] = reinterpret_cast<Krnl::HostWord>(&CountingCalls::Close);
  record_[Krnl::kCipherSuiteRecordTableWord] = table_.data();
}

void CountingCipherSuite::Reset(CipherFailure failure) {
  failure_ = failure;
  // Only the fault and the counts change; the table and record built by the constructor stay as
  // they are.
  counts_ = CipherCounts{};
}

}  // namespace krofake
