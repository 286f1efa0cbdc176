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
#include "modules/ocsp_response/response_facet.h"

namespace {

std::string Take(void* buffer, int32_t length) {
  std::string bytes;
  if (buffer != nullptr) bytes.assign(static_cast<const char*>(buffer), length);
  std::free(buffer);
  return bytes;
}

TEST(OcspResponseSignatureCopy, AFailedCopyHandsOutNothing) {
  std::ifstream in(std::string(KRO_OCSP_FIXTURES) + "/openssl_signed_by_ca.der",
                   std::ios::binary);
  const std::string response{std::istreambuf_iterator<char>(in), {}};
  int32_t handle = 0;
  ASSERT_EQ(OcspRespCreate(nullptr, &handle, response.data(),
                           static_cast<int32_t>(response.size())),
            KRO_OK);
  const struct {
    const char* name;
    int failAt;  // the result allocation that fails: 0 the OID's, 1 the signature's
    kroStatus status;
  } cases[] = {
      {"whole", -1, KRO_OK},
      {"the algorithm's copy fails", 0, KRO_E_NO_MEMORY},
      {"the signature's copy fails", 1, KRO_E_NO_MEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* oid = nullptr;
    void* signature = nullptr;
    void* third = nullptr;
    int32_t oidLength = 0;
    int32_t signatureLength = 0;
    int32_t thirdLength = 0;
    Krnl::testing::FailExportAllocationAfter(c.failAt);
    const kroStatus status = OcspRespGetSignature(handle, &oid, &oidLength, &signature,
                                                  &signatureLength, &third, &thirdLength);
    Krnl::testing::FailExportAllocationAfter(-1);
    EXPECT_EQ(status, c.status);
    const bool whole = c.status == KRO_OK;
    EXPECT_EQ(Take(oid, oidLength), whole ? "1.2.840.113549.1.1.11" : "");
    EXPECT_EQ(Take(signature, signatureLength).empty(), !whole);
    EXPECT_EQ(third, nullptr);
  }
  EXPECT_EQ(OcspRespRelease(handle), KRO_OK);
}

}  // namespace
