// A failed allocation inside a query of the module: the slot answers
// KRO_E_NO_MEMORY and the handle stays usable, so the same query again
// answers as it does without the failure. The program's operator new fails
// on demand; the module allocates through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "tests/fakes/alloc/failing_new.h"
#include "tests/modules/x509/facet_support.h"

namespace x509test {
namespace {

std::string Name(kroStatus s) { return krohost::StatusName(s); }

// A signature query's answer: its status and the algorithm's OID text.
struct SignatureAnswer {
  kroStatus status = 0;
  std::string oid;
};

// The signature query's C slot, called directly: the host's reader throws
// a KRO_E_NO_MEMORY on as std::bad_alloc.
SignatureAnswer CSignature(int32_t handle, bool failFirstAllocation) {
  SignatureAnswer answer;
  void* oid = nullptr;
  void* signature = nullptr;
  void* spare = nullptr;
  int32_t oidLength = 0;
  int32_t signatureLength = 0;
  int32_t spareLength = 0;
  const auto slot = Module().Fn<x509::kSlotGetSignature>();
  if (failFirstAllocation) krofake::FailNextAllocation();
  answer.status =
      slot(handle, &oid, &oidLength, &signature, &signatureLength, &spare, &spareLength);
  krofake::AllocateNormally();
  if (oid != nullptr) {
    answer.oid.assign(static_cast<const char*>(oid), static_cast<size_t>(oidLength));
  }
  std::free(oid);
  std::free(signature);
  std::free(spare);
  return answer;
}

// Its std::string twin, called directly.
SignatureAnswer StringSignature(int32_t handle, bool failFirstAllocation) {
  SignatureAnswer answer;
  std::string signature;
  std::string spare;
  const auto slot = Module().Fn<x509::kSlotGetSignatureStr>();
  if (failFirstAllocation) krofake::FailNextAllocation();
  answer.status = slot(handle, &answer.oid, &signature, &spare);
  krofake::AllocateNormally();
  return answer;
}

TEST(X509AllocFailure, SignatureQueryAnswersAgainAfterAFailedAllocation) {
  const struct {
    const char* name;
    std::function<SignatureAnswer(int32_t, bool)> query;
  } cases[] = {
      {"GetSignature (C buffers)", CSignature},
      {"GetSignatureStr (std::string)", StringSignature},
  };
  const std::string certificate = Fixture("full_v3.der");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t handle = OpenDecoded(certificate);
    ASSERT_GT(handle, 0);
    // The thread's first call of a slot sets up what every call needs.
    std::string der;
    ASSERT_EQ(Name(Module().Bytes(x509::kSlotGetDer, handle, &der)), "KRO_OK");

    EXPECT_EQ(Name(c.query(handle, true).status), "KRO_E_NO_MEMORY");
    EXPECT_FALSE(krofake::NextAllocationFails()) << "the failure was reached";
    for (int again = 0; again < 2; ++again) {
      const SignatureAnswer answer = c.query(handle, false);
      EXPECT_EQ(Name(answer.status), "KRO_OK") << again;
      EXPECT_EQ(answer.oid, "1.2.840.113549.1.1.11") << again;  // sha256WithRSAEncryption
    }
    std::string xml;
    EXPECT_EQ(Name(Module().Text(x509::kSlotGetXml, handle, &xml)), "KRO_OK");
    EXPECT_EQ(Name(Module().Close(handle)), "KRO_OK");
  }
}

// The host's reader hands a module's KRO_E_NO_MEMORY on as std::bad_alloc,
// which ends a kro-host command with its out-of-memory message.
TEST(X509AllocFailure, HostReaderThrowsTheModulesOutOfMemory) {
  const int32_t handle = OpenDecoded(Fixture("full_v3.der"));
  ASSERT_GT(handle, 0);
  std::string der;
  ASSERT_EQ(Name(Module().Bytes(x509::kSlotGetDer, handle, &der)), "KRO_OK");
  std::string oid;
  std::string signature;
  krofake::FailNextAllocation();
  EXPECT_THROW(Module().Signature(handle, &oid, &signature), std::bad_alloc);
  krofake::AllocateNormally();
  EXPECT_EQ(Name(Module().Signature(handle, &oid, &signature)), "KRO_OK");
  EXPECT_EQ(Name(Module().Close(handle)), "KRO_OK");
}

}  // namespace
}  // namespace x509test
