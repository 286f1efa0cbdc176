// The paged <CRL> view against the module's single window (0, 0xFFFFFFFF):
// the same bytes for every page size, whether the list's length is a
// multiple of it or not.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/crl_xml_pages.h"
#include "tests/modules/crl/crl_der_builder.h"

namespace krohost {
namespace {

const CrlReader& Module() {
  static const std::unique_ptr<CrlReader> reader = [] {
    std::string error;
    auto r = CrlReader::Load(KRO_CRL_MODULE, &error);
    EXPECT_NE(r, nullptr) << error;
    return r;
  }();
  return *reader;
}

// A list of ranges (runs revoked in the same minute merge), single serials,
// long and negative serials, entries with and without a reason.
std::string MixedList(size_t entries) {
  crltest::CrlSpec spec;
  for (size_t i = 0; i < entries; ++i) {
    crltest::RevokedSpec entry;
    // Every third serial continues a run: consecutive serials in one range.
    const uint32_t n = static_cast<uint32_t>(i % 3 == 0 ? 1000 + i / 3 : 5000 + i * 7);
    entry.serial = std::string{static_cast<char>(0x01), static_cast<char>(n >> 16),
                               static_cast<char>(n >> 8), static_cast<char>(n)};
    if (i % 11 == 0) entry.serial = std::string(9, '\x11') + entry.serial;
    if (i % 13 == 0) entry.serial = std::string(1, '\xFE');
    entry.reason = i % 4 == 0 ? -1 : static_cast<int>(i % 6);
    entry.time = i % 5 == 0 ? "230101100000Z" : "230102120000Z";
    spec.revoked.push_back(entry);
  }
  return crltest::BuildCrl(spec);
}

struct Decoded {
  explicit Decoded(const std::string& der) {
    EXPECT_EQ(Module().Create(der, &handle), KRO_OK);
    EXPECT_EQ(Module().Decode(handle), KRO_OK);
  }
  ~Decoded() { Module().Release(handle); }
  int32_t handle = -1;
};

std::string Paged(int32_t handle, uint32_t pageEntries, uint64_t* lastWritten = nullptr,
                  uint64_t* total = nullptr) {
  std::string out;
  const kroStatus status = WriteCrlXmlPaged(
      Module(), handle, pageEntries,
      [&out](std::string_view piece) {
        out.append(piece);
        return true;
      },
      [&](uint64_t written, uint64_t all) {
        if (lastWritten != nullptr) *lastWritten = written;
        if (total != nullptr) *total = all;
      });
  EXPECT_EQ(status, KRO_OK);
  return out;
}

TEST(CrlXmlPagesTest, SameBytesAsTheSingleWindow) {
  for (const size_t entries : {0, 1, 37, 150}) {
    const Decoded crl(MixedList(entries));
    std::string whole;
    ASSERT_EQ(Module().XmlWindow(crl.handle, 0, 0xFFFFFFFFu, &whole), KRO_OK);
    for (const uint32_t page : {1u, 2u, 5u, 16u, 36u, 37u, 38u, 149u, 150u, 4096u}) {
      uint64_t written = 0;
      uint64_t total = 0;
      EXPECT_EQ(Paged(crl.handle, page, &written, &total), whole)
          << entries << " entries, pages of " << page;
      EXPECT_EQ(written, total) << entries << " entries, pages of " << page;
    }
  }
}

TEST(CrlXmlPagesTest, ListWithoutRevokedElement) {
  crltest::CrlSpec spec;
  spec.revokedPresent = false;
  const Decoded crl(crltest::BuildCrl(spec));
  std::string whole;
  ASSERT_EQ(Module().XmlWindow(crl.handle, 0, 0xFFFFFFFFu, &whole), KRO_OK);
  EXPECT_EQ(Paged(crl.handle, 3), whole);
}

TEST(CrlXmlPagesTest, RefusedWindowAndStoppedWriter) {
  // A handle that was never decoded: the window's own status comes back.
  int32_t handle = -1;
  ASSERT_EQ(Module().Create(MixedList(3), &handle), KRO_OK);
  std::string whole;
  const kroStatus windowStatus = Module().XmlWindow(handle, 0, 0xFFFFFFFFu, &whole);
  EXPECT_NE(windowStatus, KRO_OK);
  EXPECT_EQ(WriteCrlXmlPaged(Module(), handle, 2, [](std::string_view) { return true; }),
            windowStatus);
  Module().Release(handle);

  const Decoded crl(MixedList(10));
  EXPECT_EQ(WriteCrlXmlPaged(Module(), crl.handle, 2, [](std::string_view) { return false; }),
            KRO_E_FAILED);
}

}  // namespace
}  // namespace krohost
