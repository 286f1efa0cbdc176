// The binding: which libraries bind, wrappers that refuse while nothing is
// bound, and the control exchange (code mapping, input, output, lengths).
#include <gtest/gtest.h>

#include <cstring>

#include "modules/terminal/pcsc_api.h"
#include "tests/modules/terminal/fake_log.h"

namespace ecard {
namespace {

using ecard_test::Bytes;
using ecard_test::FakeLog;

// Every load is paired with an unload, and the test starts and ends with nothing bound, because
// the binding is shared through PcscApi::Instance().
TEST(PcscBinding, LibrariesThatBindAndThatDoNot) {
  // Requires that no earlier test left a library bound.
  ASSERT_EQ(LoadedPcscLibrary(), nullptr);
  // Without SCardFreeMemory: bound, and the gap is noted.
  ASSERT_EQ(LoadPcscLibrary(KRO_FAKE_PCSC_NOFREE), KRO_OK);
  EXPECT_NE(LoadedPcscLibrary(), nullptr);
  EXPECT_EQ(PcscApi::Instance().bound.load(), 1);
  EXPECT_EQ(PcscApi::Instance().freeMemoryMissing, 1);
  EXPECT_EQ(UnloadPcscLibrary(), KRO_OK);
  EXPECT_EQ(LoadedPcscLibrary(), nullptr);

  // Without g_rgSCardRawPci: refused and released again.
  EXPECT_EQ(LoadPcscLibrary(KRO_FAKE_PCSC_NORAW), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(LoadedPcscLibrary(), nullptr);
  EXPECT_EQ(PcscApi::Instance().bound.load(), 0);
  EXPECT_EQ(PcscApi::Instance().module, nullptr);

  // A path that cannot be opened is refused with the same code as a library that lacks a required
  // symbol.
  EXPECT_EQ(LoadPcscLibrary("/nonexistent/libpcsclite.so.1"), KRO_E_NOT_INITIALISED);

  // The stand-in found by its name, as the module loads it.
  ASSERT_EQ(LoadPcscLibrary(nullptr), KRO_OK);
  // With the full set of symbols, freeMemoryMissing goes back to 0 and all three protocol control
  // blocks resolve.
  EXPECT_EQ(PcscApi::Instance().freeMemoryMissing, 0);
  EXPECT_NE(PcscT0Pci(), nullptr);
  EXPECT_NE(PcscT1Pci(), nullptr);
  EXPECT_NE(PcscRawPci(), nullptr);
  EXPECT_EQ(UnloadPcscLibrary(), KRO_OK);
}

// Every wrapper answers AsPcscResult(KRO_E_UNAVAILABLE) while nothing is bound; the handles passed
// are arbitrary nonzero values, and PcscT1Pci returns null instead of a pointer into an unloaded
// library.
TEST(PcscBinding, WrappersRefuseWhileUnbound) {
  ASSERT_EQ(LoadedPcscLibrary(), nullptr);
  const LONG refused = AsPcscResult(KRO_E_UNAVAILABLE);
  SCARDCONTEXT context = 0;
  SCARDHANDLE card = 0;
  DWORD active = 0;
  DWORD length = 0;
  uint8_t out[4] = {};
  uint32_t returned = 0;
  SCARD_READERSTATE state{};
  EXPECT_EQ(PcscEstablishContext(SCARD_SCOPE_USER, &context), refused);
  EXPECT_EQ(PcscReleaseContext(1), refused);
  EXPECT_EQ(PcscListReaders(1, nullptr, nullptr, &length), refused);
  EXPECT_EQ(PcscGetStatusChange(1, 0, &state, 1), refused);
  EXPECT_EQ(PcscConnect(1, "r", SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1, &card, &active), refused);
  EXPECT_EQ(PcscReconnect(1, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1, 0, &active), refused);
  EXPECT_EQ(PcscDisconnect(1, 0), refused);
  EXPECT_EQ(PcscBeginTransaction(1), refused);
  EXPECT_EQ(PcscEndTransaction(1, 0), refused);
  EXPECT_EQ(PcscTransmit(1, nullptr, out, 1, nullptr, out, &length), refused);
  EXPECT_EQ(PcscControl(1, 0x42000D48u, nullptr, 0, out, sizeof(out), &returned), refused);
  EXPECT_EQ(PcscT1Pci(), nullptr);
}

// Each test gets a reset library with one reader holding a T=1 card, an established context and a
// shared T=1 connection; the log is cleared last, so FakeLog shows only the test's own calls.
class PcscControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakePcsc_Reset();
    FakePcsc_AddReader("Reader A");
    const auto atr = ecard_test::kAtrT1;
    FakePcsc_InsertCard("Reader A", atr.data(), static_cast<unsigned>(atr.size()),
                        SCARD_PROTOCOL_T1);
    ASSERT_EQ(LoadPcscLibrary(nullptr), KRO_OK);
    ASSERT_EQ(PcscEstablishContext(SCARD_SCOPE_USER, &context), SCARD_S_SUCCESS);
    DWORD active = 0;
    ASSERT_EQ(PcscConnect(context, "Reader A", SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1, &card,
                          &active),
              SCARD_S_SUCCESS);
    FakePcsc_ClearLog();
  }
  // Disconnect and release go through the bound library, so they must come before the unload.
  void TearDown() override {
    PcscDisconnect(card, SCARD_LEAVE_CARD);
    PcscReleaseContext(context);
    EXPECT_EQ(UnloadPcscLibrary(), KRO_OK);
  }
  SCARDCONTEXT context = 0;
  SCARDHANDLE card = 0;
};

// Answers are set for the translated code 0x42000001 and for 0x00313520, which passes through
// unchanged; a code with no answer set fails, as the next test shows.
TEST_F(PcscControlTest, CodesInputAndOutput) {
  const auto answer = Bytes({0xAA, 0xBB});
  FakePcsc_SetControlAnswer(0x42000001u, SCARD_S_SUCCESS, answer.data(), 2, 0);
  FakePcsc_SetControlAnswer(0x00313520u, SCARD_S_SUCCESS, answer.data(), 2, 0);
  uint8_t out[8];
  uint32_t returned = 0;
  const uint8_t input[] = {0x01, 0x02};

  // The module's code range becomes pcsc-lite's; others pass unchanged.
  EXPECT_EQ(PcscControl(card, 0x88000001u, input, 2, out, sizeof(out), &returned),
            SCARD_S_SUCCESS);
  // The two answer bytes are copied into out, and returned reports their count.
  EXPECT_EQ(returned, 2u);
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(PcscControl(card, 0x00313520u, input, 2, out, sizeof(out), &returned),
            SCARD_S_SUCCESS);
  // Length 0: no input pointer, whatever was given.
  EXPECT_EQ(PcscControl(card, 0x42000001u, input, 0, out, sizeof(out), &returned),
            SCARD_S_SUCCESS);
  // Each logged line shows the code as the library received it and the input in hex, or - when no
  // input pointer reached it; 0x88000001 therefore shows up as 42000001.
  EXPECT_EQ(FakeLog(),
            "control 42000001 0102\n"
            "control 00313520 0102\n"
            "control 42000001 -\n");

  // NULL output or returned.
  EXPECT_EQ(PcscControl(card, 0x42000001u, nullptr, 0, nullptr, 8, &returned),
            AsPcscResult(KRO_E_INVALID_ARG));
  EXPECT_EQ(PcscControl(card, 0x42000001u, nullptr, 0, out, 8, nullptr),
            AsPcscResult(KRO_E_INVALID_ARG));
}

// The 0x77 fill shows whether PcscControl clears the output even when the exchange fails.
TEST_F(PcscControlTest, OutputZeroedAndLengthClamped) {
  uint8_t out[8];
  std::memset(out, 0x77, sizeof(out));
  uint32_t returned = 99;
  // A failing exchange still leaves the buffer zeroed.
  EXPECT_EQ(PcscControl(card, 0x42000999u, nullptr, 0, out, sizeof(out), &returned),
            SCARD_E_UNSUPPORTED_FEATURE);
  for (uint8_t b : out) EXPECT_EQ(b, 0);

  // A library that claims more than the buffer holds.
  const auto answer = Bytes({1, 2, 3});
  // The last argument is the length the library reports, 5000, against an 8-byte buffer; returned
  // is cut to 8.
  FakePcsc_SetControlAnswer(0x42000002u, SCARD_S_SUCCESS, answer.data(), 3, 5000);
  EXPECT_EQ(PcscControl(card, 0x42000002u, nullptr, 0, out, sizeof(out), &returned),
            SCARD_S_SUCCESS);
  EXPECT_EQ(returned, sizeof(out));
}

}  // namespace
}  // namespace ecard
