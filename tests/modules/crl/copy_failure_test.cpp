// The signature and revocation-check slots when a result copy fails for want
// of memory, in process so the module's result allocations can be made to
// fail: the slot answers KRO_E_NO_MEMORY and hands out nothing (never a
// signature without its algorithm, never part of an answer), and the next
// call answers in full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/crl_reader.h"
#include "kernel/export/export_alloc.h"
#include "modules/crl/module/crl_facet.h"

namespace {

std::string Take(void* buffer, int32_t length) {
  std::string bytes;
  if (buffer != nullptr) bytes.assign(static_cast<const char*>(buffer), length);
  std::free(buffer);
  return bytes;
}

// full.der opened and decoded in process; released at the end of the scope.
class DecodedList {
 public:
  DecodedList() {
    std::ifstream in(std::string(KRO_CRL_FIXTURES) + "/full.der", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(CrlCreate(bytes.data(), static_cast<int32_t>(bytes.size()), &handle_), KRO_OK);
    EXPECT_EQ(CrlDecode(handle_), KRO_OK);
  }
  ~DecodedList() { CrlRelease(handle_); }
  DecodedList(const DecodedList&) = delete;
  DecodedList& operator=(const DecodedList&) = delete;

  int32_t get() const { return handle_; }

 private:
  int32_t handle_ = -1;
};

// Allocation number `failAt` (0 the first) of the call fails; -1 none.
class FailingCopies {
 public:
  explicit FailingCopies(int failAt) { Krnl::testing::FailExportAllocationAfter(failAt); }
  ~FailingCopies() { Krnl::testing::FailExportAllocationAfter(-1); }
};

TEST(CrlCopyFailure, SignatureHandsOutNothingWhenACopyFails) {
  const DecodedList list;
  const struct {
    const char* name;
    int failAt;  // 0 the algorithm's copy, 1 the signature value's
    kroStatus status;
  } cases[] = {
      {"whole", -1, KRO_OK},
      {"the algorithm's copy fails", 0, KRO_E_NO_MEMORY},
      {"the value's copy fails", 1, KRO_E_NO_MEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* oid = nullptr;
    void* value = nullptr;
    void* spare = nullptr;
    int32_t oidLength = 0;
    int32_t valueLength = 0;
    int32_t spareLength = 0;
    kroStatus status = 0;
    {
      const FailingCopies failing(c.failAt);
      status = CrlGetSignature(list.get(), &oid, &oidLength, &value, &valueLength, &spare,
                               &spareLength);
    }
    EXPECT_EQ(status, c.status);
    const bool whole = c.status == KRO_OK;
    EXPECT_EQ(Take(oid, oidLength), whole ? "1.2.840.113549.1.1.11" : "");
    EXPECT_EQ(Take(value, valueLength).empty(), !whole);
    EXPECT_EQ(spare, nullptr);
    EXPECT_EQ(spareLength, 0);
  }
}

TEST(CrlCopyFailure, CheckSerialAnswersWholeOrNotAtAll) {
  const DecodedList list;
  void* issuerDer = nullptr;
  int32_t issuerLength = 0;
  ASSERT_EQ(CrlGetIssuerDer(list.get(), &issuerDer, &issuerLength), KRO_OK);
  const std::string issuer = krohost::IssuerMatchText(Take(issuerDer, issuerLength));
  const auto check = [&](ByteStringList* out) {
    return CrlCheckSerial(list.get(), issuer.data(), static_cast<int32_t>(issuer.size()), "\x06",
                          1, out);
  };
  const std::vector<std::string> whole = {issuer, "06", "", "06", "230101100000Z", "superseded"};
  // The item array, then the five items that are not empty.
  for (int failAt = 0; failAt <= 6; ++failAt) {
    SCOPED_TRACE(failAt);
    ByteStringList out{-1, nullptr};
    kroStatus status = 0;
    {
      const FailingCopies failing(failAt);
      status = check(&out);
    }
    std::vector<std::string> items;
    for (int32_t i = 0; i < out.count; ++i) {
      items.push_back(Take(out.items[i].bytes, out.items[i].length));
    }
    std::free(out.items);
    if (failAt < 6) {
      EXPECT_EQ(status, KRO_E_NO_MEMORY);
      EXPECT_TRUE(items.empty());
    } else {
      EXPECT_EQ(status, KRO_OK);
      EXPECT_EQ(items, whole);
    }
  }
}

}  // namespace
