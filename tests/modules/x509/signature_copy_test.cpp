// The signature slot when a result copy fails for want of memory, in process
// so the module's result allocations can be made to fail: the slot answers
// KRO_E_NO_MEMORY and hands out nothing, never a signature without its
// algorithm. Without a failure it answers as it always has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "kernel/export/export_alloc.h"
#include "modules/x509/module/cert_facet.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KRO_X509_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Take(void* buffer, int32_t length) {
  std::string bytes;
  if (buffer != nullptr) bytes.assign(static_cast<const char*>(buffer), length);
  std::free(buffer);
  return bytes;
}

struct Answer {
  kroStatus status = 0;
  std::string oid;
  std::string signature;
  bool spareEmpty = false;
};

// Slot 19 on the decoded certificate, with the result allocation number
// `failAt` (0 the first) failing; -1 fails none.
Answer Signature(const std::string& certificate, int failAt) {
  int32_t handle = -1;
  EXPECT_EQ(CertOpen(certificate.data(), static_cast<int32_t>(certificate.size()), &handle),
            KRO_OK);
  CertDecode(handle);
  void* oid = reinterpret_cast<void*>(1);
  void* signature = reinterpret_cast<void*>(1);
  void* spare = reinterpret_cast<void*>(1);
  int32_t oidLength = -1;
  int32_t signatureLength = -1;
  int32_t spareLength = -1;
  Answer answer;
  Krnl::testing::FailExportAllocationAfter(failAt);
  answer.status = CertGetSignature(handle, &oid, &oidLength, &signature, &signatureLength,
                                   &spare, &spareLength);
  Krnl::testing::FailExportAllocationAfter(-1);
  answer.spareEmpty = spare == nullptr && spareLength == 0;
  answer.oid = Take(oid, oidLength);
  answer.signature = Take(signature, signatureLength);
  CertClose(handle);
  return answer;
}

TEST(X509SignatureCopy, AFailedCopyHandsOutNothing) {
  const std::string kSha256Rsa = "1.2.840.113549.1.1.11";
  const struct {
    const char* name;
    const char* fixture;
    int failAt;  // the result allocation that fails: 0 the OID's, 1 the signature's
    kroStatus status;
    const char* oid;  // NULL: no OID handed out
    bool signature;
  } cases[] = {
      {"whole", "full_v3.der", -1, KRO_OK, kSha256Rsa.c_str(), true},
      {"the algorithm's copy fails", "full_v3.der", 0, KRO_E_NO_MEMORY, nullptr, false},
      {"the signature's copy fails", "full_v3.der", 1, KRO_E_NO_MEMORY, nullptr, false},
      // Neither an algorithm nor a signature (a decode that stopped early):
      // nothing to copy, so nothing can fail, and the answer is as before.
      {"nothing to hand out", "no_signature.der", -1, KRO_E_INVALID_ARG, nullptr, false},
      {"nothing to hand out, a copy would fail", "no_signature.der", 0, KRO_E_INVALID_ARG,
       nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = Signature(Fixture(c.fixture), c.failAt);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.oid, c.oid != nullptr ? c.oid : "");
    EXPECT_EQ(!answer.signature.empty(), c.signature);
    EXPECT_TRUE(answer.spareEmpty);
  }
}

}  // namespace
