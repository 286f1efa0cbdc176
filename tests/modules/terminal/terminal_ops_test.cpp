// Card operations of one terminal against the stand-in library: connect
// fallbacks, reconnect, transmit, feature discovery, reader information and
// the secure operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modules/terminal/pcsc_api.h"
#include "modules/terminal/pcsc_terminal.h"
#include "tests/modules/terminal/fake_log.h"

namespace ecard {
namespace {

using ecard_test::Bytes;
using ecard_test::FakeLog;

constexpr const char* kReader = "Reader A";

// SetUp hands the terminal a context of its own. TearDown checks that Retire released that context
// before the library is unloaded.
class TerminalOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakePcsc_Reset();
    FakePcsc_AddReader(kReader);
    Insert(ecard_test::kAtrT1, SCARD_PROTOCOL_T1);
    ASSERT_EQ(LoadPcscLibrary(nullptr), KRO_OK);
    SCARDCONTEXT context = 0;
    ASSERT_EQ(PcscEstablishContext(SCARD_SCOPE_USER, &context), SCARD_S_SUCCESS);
    terminal = std::make_shared<CkroPCSCTerminal>(kReader, context);
    // The log is cleared here, so each test's log checks see only the calls it made itself.
    FakePcsc_ClearLog();
  }
  void TearDown() override {
    terminal->Retire();
    terminal.reset();
    EXPECT_EQ(FakePcsc_OpenContexts(), 0) << "the terminal's context is released";
    EXPECT_EQ(UnloadPcscLibrary(), KRO_OK);
  }
  static void Insert(const std::vector<unsigned char>& atr, unsigned long protocols) {
    FakePcsc_InsertCard(kReader, atr.data(), static_cast<unsigned>(atr.size()), protocols);
  }
  // Connects with the card inserted in SetUp, which offers T=1. The log is cleared afterwards, so
  // it holds only the calls that follow.
  SCARDHANDLE ConnectT1() {
    SCARDHANDLE card = 0;
    EXPECT_EQ(terminal->Connect(SCARD_SHARE_SHARED, &card), KRO_OK);
    FakePcsc_ClearLog();
    return card;
  }
  std::shared_ptr<CkroPCSCTerminal> terminal;
};

// The scripted outcomes answer the terminal's connect calls one by one, in order. T=1 is tried
// first. Only a protocol mismatch falls back to T=0, and a sharing violation stops at once. A
// connection that comes up with any other active protocol is closed before the next attempt.
TEST_F(TerminalOpsTest, ConnectFallbacks) {
  struct Outcome {
    long result;
    unsigned long active;
  };
  struct Case {
    const char* name;
    std::vector<Outcome> script;
    kroStatus status;
    bool connected;
    std::string log;
  };
  const std::string t1 = "connect Reader A share=2 proto=2\n";
  const std::string t0 = "connect Reader A share=2 proto=1\n";
  const Case cases[] = {
      {"T=1 at once", {{SCARD_S_SUCCESS, SCARD_PROTOCOL_T1}}, KRO_OK, true, t1},
      {"T=1 refused, T=0 taken",
       {{SCARD_E_PROTO_MISMATCH, 0}, {SCARD_S_SUCCESS, SCARD_PROTOCOL_T0}}, KRO_OK, true, t1 + t0},
      {"sharing violation on T=1 ends it", {{SCARD_E_SHARING_VIOLATION, 0}},
       KRO_E_SHARING_VIOLATION, false, t1},
      {"sharing violation on T=0",
       {{SCARD_E_PROTO_MISMATCH, 0}, {SCARD_E_SHARING_VIOLATION, 0}}, KRO_E_SHARING_VIOLATION,
       false, t1 + t0},
      {"both refused", {{SCARD_E_NO_SMARTCARD, 0}, {SCARD_E_NO_SMARTCARD, 0}}, KRO_E_DECODE,
       false, t1 + t0},
      {"wrong protocol twice: each connection closed",
       {{SCARD_S_SUCCESS, SCARD_PROTOCOL_T0}, {SCARD_S_SUCCESS, SCARD_PROTOCOL_T1}}, KRO_E_DECODE,
       false, t1 + "disconnect 0\n" + t0 + "disconnect 0\n"},
      {"wrong protocol, then T=0",
       {{SCARD_S_SUCCESS, SCARD_PROTOCOL_RAW}, {SCARD_S_SUCCESS, SCARD_PROTOCOL_T0}}, KRO_OK,
       true, t1 + "disconnect 0\n" + t0},
  };
  for (const Case& c : cases) {
    FakePcsc_ClearLog();
    for (const Outcome& o : c.script) FakePcsc_ScriptConnect(o.result, o.active);
    // The non-zero start value shows that a failed connect writes 0 back.
    SCARDHANDLE card = 12345;
    EXPECT_EQ(terminal->Connect(SCARD_SHARE_SHARED, &card), c.status) << c.name;
    EXPECT_EQ(card != 0, c.connected) << c.name;
    EXPECT_EQ(FakeLog(), c.log) << c.name;
    EXPECT_EQ(FakePcsc_OpenCards(), c.connected ? 1 : 0) << c.name;
    if (card != 0) PcscDisconnect(card, SCARD_LEAVE_CARD);
  }
}

// The card offers T=0 only, so the connection ends up on T=0. The later transmit and reconnect are
// expected to use that protocol rather than T=1.
TEST_F(TerminalOpsTest, ProtocolFollowsTheConnection) {
  Insert(ecard_test::kAtrT0, SCARD_PROTOCOL_T0);
  SCARDHANDLE card = 0;
  ASSERT_EQ(terminal->Connect(SCARD_SHARE_SHARED, &card), KRO_OK);
  FakePcsc_ClearLog();
  std::string response;
  EXPECT_EQ(terminal->Transmit(card, "00A4040C", response, nullptr, nullptr, true, false), KRO_OK);
  EXPECT_EQ(terminal->Reconnect(card, SCARD_SHARE_SHARED, SCARD_RESET_CARD), KRO_OK);
  EXPECT_EQ(FakeLog(),
            "transmit T0 00A4040C\n"
            "reconnect share=2 proto=1 init=1\n");

  struct Case {
    long result;
    unsigned long active;
    kroStatus status;
  };
  // A reconnect that yields a protocol other than the one the card was connected on is treated
  // like a refused reconnect (KRO_E_DECODE). A sharing violation keeps its own code.
  for (const Case& c : {Case{SCARD_E_SHARING_VIOLATION, 0, KRO_E_SHARING_VIOLATION},
                        Case{SCARD_S_SUCCESS, SCARD_PROTOCOL_T1, KRO_E_DECODE},
                        Case{SCARD_E_NO_SMARTCARD, 0, KRO_E_DECODE}}) {
    FakePcsc_ScriptReconnect(c.result, c.active);
    EXPECT_EQ(terminal->Reconnect(card, SCARD_SHARE_SHARED, SCARD_LEAVE_CARD), c.status);
  }
  PcscDisconnect(card, SCARD_LEAVE_CARD);
}

TEST_F(TerminalOpsTest, Transmit) {
  const SCARDHANDLE card = ConnectT1();
  const auto select = Bytes({0x00, 0xA4, 0x04, 0x0C});
  const auto ok = Bytes({0x90, 0x00});
  FakePcsc_SetApduAnswer(select.data(), 4, SCARD_S_SUCCESS, ok.data(), 2, 0);

  uint8_t sw1 = 0x55;
  uint8_t sw2 = 0x55;
  std::string response = "old";
  // Hex in any case sends the same four bytes; 90 00 alone leaves nothing.
  for (const char* hex : {"00A4040C", "00a4040c", "00A4040c"}) {
    EXPECT_EQ(terminal->Transmit(card, hex, response, &sw1, &sw2, true, true), KRO_OK) << hex;
    EXPECT_EQ(response, "");
    EXPECT_EQ(sw1, 0x90);
    EXPECT_EQ(sw2, 0x00);
  }
  // With both flags false, the command goes out as raw bytes, and the status bytes are not split
  // off the response.
  EXPECT_EQ(terminal->Transmit(card, std::string("\x00\xA4\x04\x0C", 4), response, &sw1, &sw2,
                               false, false),
            KRO_OK);
  EXPECT_EQ(response, std::string("\x90\x00", 2));

  FakePcsc_ClearLog();
  // An odd number of hex digits and a non-hex digit are both rejected before anything reaches the
  // reader.
  EXPECT_EQ(terminal->Transmit(card, "00A", response, &sw1, &sw2, true, true), KRO_E_INVALID_ARG);
  EXPECT_EQ(terminal->Transmit(card, "00G4", response, &sw1, &sw2, true, true),
            KRO_E_INVALID_ARG);
  EXPECT_EQ(FakeLog(), "") << "nothing sent for a command that does not convert";

  // One-byte answer: kept whole, status bytes untouched.
  const auto one = Bytes({0x61});
  FakePcsc_SetApduAnswer(Bytes({0x01}).data(), 1, SCARD_S_SUCCESS, one.data(), 1, 0);
  sw1 = sw2 = 0x55;
  EXPECT_EQ(terminal->Transmit(card, "01", response, &sw1, &sw2, true, true), KRO_OK);
  EXPECT_EQ(response, "\x61");
  EXPECT_EQ(sw1, 0x55);

  // A claimed length beyond the buffer is clamped.
  const std::vector<unsigned char> big(10, 0x42);
  // The fake claims an answer length of 100000. The response is expected to be capped at
  // kApduAnswerSize bytes.
  FakePcsc_SetApduAnswer(Bytes({0x02}).data(), 1, SCARD_S_SUCCESS, big.data(), 10, 100000);
  EXPECT_EQ(terminal->Transmit(card, "02", response, nullptr, nullptr, true, false), KRO_OK);
  EXPECT_EQ(response.size(), CkroPCSCTerminal::kApduAnswerSize);

  struct Failure {
    long result;
    kroStatus status;
  };
  // Only a reset card has its own status. A removed card, lost data and a successful exchange that
  // returns no bytes all give KRO_E_FAILED, and the status bytes are left untouched.
  for (const Failure& f : {Failure{SCARD_W_RESET_CARD, KRO_E_CARD_RESET},
                           Failure{SCARD_W_REMOVED_CARD, KRO_E_FAILED},
                           Failure{SCARD_E_COMM_DATA_LOST, KRO_E_FAILED},
                           // pcscd's answer for a card pulled out during the exchange
                           Failure{SCARD_S_SUCCESS, KRO_E_FAILED}}) {
    FakePcsc_SetApduAnswer(Bytes({0x03}).data(), 1, f.result, nullptr, 0, 0);
    EXPECT_EQ(terminal->Transmit(card, "03", response, nullptr, nullptr, true, false), f.status);
    sw1 = sw2 = 0x55;
    EXPECT_EQ(terminal->Transmit(card, "03", response, &sw1, &sw2, true, true), f.status);
    EXPECT_EQ(sw1, 0x55);
    EXPECT_EQ(sw2, 0x55);
  }
  PcscDisconnect(card, SCARD_LEAVE_CARD);
}

// Reader information keeps its own rule for short answers: an empty answer
// is stored as it is and the sequence goes on.
TEST_F(TerminalOpsTest, ReaderInformationStoresAnEmptyAnswer) {
  const SCARDHANDLE card = ConnectT1();
  // The vendor request gets an empty answer, while the product answer "P" loses its two trailing
  // status bytes.
  FakePcsc_SetApduAnswer(Bytes({0xFF, 0x9A, 0x01, 0x01, 0x00}).data(), 5, SCARD_S_SUCCESS,
                         nullptr, 0, 0);
  // The firmware value is expected to hold the two bytes 0x90 0x00.
  const auto product = Bytes({'P', 0x90, 0x00});
  FakePcsc_SetApduAnswer(Bytes({0xFF, 0x9A, 0x01, 0x03, 0x00}).data(), 5, SCARD_S_SUCCESS,
                         product.data(), 3, 0);
  ReaderFeatureInfo info{};
  info.vendorName = "old";
  EXPECT_EQ(terminal->ReadReaderInformation(card, "T1", &info), KRO_OK);
  EXPECT_EQ(info.vendorName, "");
  EXPECT_EQ(info.productName, "P");
  EXPECT_EQ(info.firmwareVersion, std::string("\x90\x00", 2));
  PcscDisconnect(card, SCARD_LEAVE_CARD);
}

TEST_F(TerminalOpsTest, FeatureDiscovery) {
  const auto tlv = Bytes({0x06, 0x04, 0x00, 0x31, 0x35, 0x30, 0x20, 0x04, 0x00, 0x31, 0x35, 0x31});
  FakePcsc_SetFeatures(kReader, tlv.data(), static_cast<unsigned>(tlv.size()));
  const auto vendor = Bytes({'V', 'e', 'n', 0x90, 0x00});
  const auto product = Bytes({0x90, 0x00});
  const auto firmware = Bytes({'A', 'B', 0x6A, 0x82});
  FakePcsc_SetApduAnswer(Bytes({0xFF, 0x9A, 0x01, 0x01, 0x00}).data(), 5, SCARD_S_SUCCESS,
                         vendor.data(), 5, 0);
  FakePcsc_SetApduAnswer(Bytes({0xFF, 0x9A, 0x01, 0x03, 0x00}).data(), 5, SCARD_S_SUCCESS,
                         product.data(), 2, 0);
  FakePcsc_SetApduAnswer(Bytes({0xFF, 0x9A, 0x01, 0x06, 0x00}).data(), 5, SCARD_S_SUCCESS,
                         firmware.data(), 4, 0);
  FakePcsc_SetApduAnswer(Bytes({0xFF, 0x9A, 0x01, 0x07, 0x00}).data(), 5, SCARD_E_NOT_TRANSACTED,
                         nullptr, 0, 0);

  ReaderFeatureInfo info{};
  info.verifyPinStart = 7;  // not reported: left as the host put it
  EXPECT_EQ(terminal->DiscoverFeatures(&info), KRO_OK);
  EXPECT_EQ(info.verifyPinDirect, 1);
  EXPECT_EQ(info.executePace, 1);
  EXPECT_EQ(info.verifyPinStart, 7);
  EXPECT_EQ(info.modifyPinDirect, 0);
  EXPECT_EQ(info.vendorName, "Ven");
  // An answer that consists of only the two status bytes is kept whole, not cut to an empty
  // string.
  EXPECT_EQ(info.productName, std::string("\x90\x00", 2));
  EXPECT_EQ(info.firmwareVersion, "AB\x6A\x82");
  EXPECT_EQ(info.driverVersion, "") << "a failing exchange leaves the later strings empty";
  EXPECT_TRUE(terminal->IsFeatureSupported(0x06));
  EXPECT_TRUE(terminal->IsFeatureSupported(0x20));
  EXPECT_FALSE(terminal->IsFeatureSupported(0x01));
  EXPECT_EQ(FakePcsc_OpenCards(), 0) << "its own connection is closed";
  // All four reader-information requests go out before the feature control call, even though the
  // fourth one fails. The connection the terminal opened is closed last.
  EXPECT_EQ(FakeLog(),
            "connect Reader A share=2 proto=2\n"
            "transmit T1 FF9A010100\n"
            "transmit T1 FF9A010300\n"
            "transmit T1 FF9A010600\n"
            "transmit T1 FF9A010700\n"
            "control 42000D48 -\n"
            "disconnect 0\n");
}

TEST_F(TerminalOpsTest, FeatureDiscoveryFailures) {
  ReaderFeatureInfo info{};
  EXPECT_EQ(terminal->DiscoverFeatures(nullptr), KRO_E_INVALID_ARG);

  // The reader answers nothing: failed, connection closed.
  EXPECT_EQ(terminal->DiscoverFeatures(&info), KRO_E_FAILED);
  EXPECT_EQ(FakePcsc_OpenCards(), 0);

  // A list of 7 bytes or none at all.
  for (unsigned length : {7u, 0u}) {
    const std::vector<unsigned char> tlv(length, 0x06);
    FakePcsc_SetFeatures(kReader, tlv.data(), length);
    info.verifyPinDirect = 9;
    // A feature list whose length is not usable gives KRO_E_BAD_REQUEST. No flag is written.
    EXPECT_EQ(terminal->DiscoverFeatures(&info), KRO_E_BAD_REQUEST) << length;
    EXPECT_EQ(info.verifyPinDirect, 9) << "flags untouched";
    EXPECT_EQ(FakePcsc_OpenCards(), 0);
  }

  // Every connect refused: the last result decides.
  for (int i = 0; i < 5; ++i) FakePcsc_ScriptConnect(SCARD_E_NO_SMARTCARD, 0);
  EXPECT_EQ(terminal->DiscoverFeatures(&info), KRO_E_DECODE);
  for (int i = 0; i < 4; ++i) FakePcsc_ScriptConnect(SCARD_E_NO_SMARTCARD, 0);
  FakePcsc_ScriptConnect(SCARD_E_SHARING_VIOLATION, 0);
  FakePcsc_ClearLog();
  // Five connects are tried: first shared on T=1, then with share mode 3 on several protocols. The
  // last attempt fails with a sharing violation, which maps to KRO_E_READER_BUSY. When all five
  // fail without one, the result is KRO_E_DECODE instead.
  EXPECT_EQ(terminal->DiscoverFeatures(&info), KRO_E_READER_BUSY);
  EXPECT_EQ(FakeLog(),
            "connect Reader A share=2 proto=2\n"
            "connect Reader A share=3 proto=2\n"
            "connect Reader A share=3 proto=1\n"
            "connect Reader A share=3 proto=4\n"  // pcsc-lite's raw protocol
            "connect Reader A share=3 proto=0\n");

  // The host's own handle is used and never closed.
  const SCARDHANDLE card = ConnectT1();
  info.cardHandle = card;
  EXPECT_EQ(terminal->DiscoverFeatures(&info), KRO_E_BAD_REQUEST);
  EXPECT_EQ(FakePcsc_OpenCards(), 1);
  EXPECT_EQ(FakeLog().find("connect"), std::string::npos);
  PcscDisconnect(card, SCARD_LEAVE_CARD);
}

TEST_F(TerminalOpsTest, SecureOperations) {
  const SCARDHANDLE card = ConnectT1();
  const std::string input("\x01\x02\x03", 3);
  std::string output = "old";
  uint8_t sw1 = 0;
  uint8_t sw2 = 0;
  // A handle of 0 means the card connected at the start of this test. The log is cleared, so each
  // call's own control traffic can be compared.
  const auto run = [&](int32_t kind, SCARDHANDLE handle = 0) {
    FakePcsc_ClearLog();
    return terminal->ExecuteSecureOperation(handle != 0 ? handle : card, input, output, kind,
                                            &sw1, &sw2, 0, true);
  };

  // Nothing reported yet: nothing is sent.
  for (int32_t kind : {kSecureVerifyPin, kSecureModifyPin, kSecureReaderDirect, kSecurePace}) {
    EXPECT_EQ(run(kind), KRO_E_FAILED) << kind;
    EXPECT_EQ(FakeLog(), "") << kind;
  }
  // Kinds outside the four known ones are refused with KRO_E_BAD_REQUEST.
  EXPECT_EQ(run(5), KRO_E_BAD_REQUEST);
  EXPECT_EQ(run(0), KRO_E_BAD_REQUEST);

  // Start/finish pairs win over the direct form; code 0 counts as absent.
  const auto tlv = Bytes({0x01, 4, 0x42, 0, 0, 0x01,  0x02, 4, 0x42, 0, 0, 0x02,
                          0x06, 4, 0x42, 0, 0, 0x06,  0x03, 4, 0x42, 0, 0, 0x03,
                          0x04, 4, 0x00, 0, 0, 0x00,  0x07, 4, 0x42, 0, 0, 0x07,
                          0x08, 4, 0x00, 0, 0, 0x00,  0x20, 4, 0x42, 0, 0, 0x20});
  FakePcsc_SetFeatures(kReader, tlv.data(), static_cast<unsigned>(tlv.size()));
  ReaderFeatureInfo info{};
  info.cardHandle = card;
  ASSERT_EQ(terminal->DiscoverFeatures(&info), KRO_OK);
  EXPECT_EQ(info.modifyPinFinish, 0) << "reported with code 0";
  const auto answer = Bytes({0xAB, 0x90, 0x00});
  // Every code the operations below use answers with one data byte followed by the status bytes.
  for (unsigned long code : {0x42000001ul, 0x42000002ul, 0x42000006ul, 0x42000007ul}) {
    FakePcsc_SetControlAnswer(code, SCARD_S_SUCCESS, answer.data(), 3, 0);
  }

  // Verify PIN sends the same input to the start code and then to the finish code. The output
  // keeps only the data byte, and the status bytes go to sw1 and sw2.
  EXPECT_EQ(run(kSecureVerifyPin), KRO_OK);
  EXPECT_EQ(FakeLog(), "control 42000001 010203\ncontrol 42000002 010203\n");
  EXPECT_EQ(output, "\xAB");
  EXPECT_EQ(sw1, 0x90);
  EXPECT_EQ(run(kSecureModifyPin), KRO_OK);
  EXPECT_EQ(FakeLog(), "control 42000007 010203\n") << "finish has code 0: the direct form";
  EXPECT_EQ(run(kSecureReaderDirect), KRO_E_FAILED) << "reported with code 0";
  EXPECT_EQ(FakeLog(), "");

  // PACE: a pulled card and another failure.
  FakePcsc_SetControlAnswer(0x42000020ul, SCARD_W_REMOVED_CARD, nullptr, 0, 0);
  // For PACE, a removed card maps to KRO_E_NO_VALUE, and any other failure maps to KRO_E_FAILED.
  EXPECT_EQ(run(kSecurePace), KRO_E_NO_VALUE);
  FakePcsc_SetControlAnswer(0x42000020ul, SCARD_E_COMM_DATA_LOST, nullptr, 0, 0);
  EXPECT_EQ(run(kSecurePace), KRO_E_FAILED);
  FakePcsc_SetControlAnswer(0x42000020ul, SCARD_S_SUCCESS, answer.data(), 3, 0);
  output.clear();
  // Without the split flag, the output keeps the status bytes, and null status pointers are
  // accepted.
  EXPECT_EQ(terminal->ExecuteSecureOperation(card, input, output, kSecurePace, nullptr, nullptr, 0,
                                             false),
            KRO_OK);
  EXPECT_EQ(output, std::string("\xAB\x90\x00", 3));

  // A failing exchange of a PIN operation.
  FakePcsc_SetControlAnswer(0x42000001ul, SCARD_E_COMM_DATA_LOST, nullptr, 0, 0);
  EXPECT_EQ(run(kSecureVerifyPin), KRO_E_FAILED);
  PcscDisconnect(card, SCARD_LEAVE_CARD);
}

// Only the reader-direct feature is reported, found over the test's own connection, which is then
// closed. The operation below is given handle 0.
TEST_F(TerminalOpsTest, ReaderDirectConnectsForItself) {
  const auto tlv = Bytes({0x08, 4, 0x42, 0, 0, 0x08});
  FakePcsc_SetFeatures(kReader, tlv.data(), 6);
  const SCARDHANDLE card = ConnectT1();
  ReaderFeatureInfo info{};
  info.cardHandle = card;
  ASSERT_EQ(terminal->DiscoverFeatures(&info), KRO_OK);
  PcscDisconnect(card, SCARD_LEAVE_CARD);

  const auto answer = Bytes({0x01, 0x90, 0x00});
  FakePcsc_SetControlAnswer(0x42000008ul, SCARD_S_SUCCESS, answer.data(), 3, 0);
  std::string output;
  uint8_t sw1 = 0;
  uint8_t sw2 = 0;
  FakePcsc_ClearLog();
  // With handle 0, the terminal connects by itself with share mode 3 and protocol 0, sends the
  // control code, and then disconnects.
  EXPECT_EQ(terminal->ExecuteSecureOperation(0, "\x10", output, kSecureReaderDirect, &sw1, &sw2,
                                             0, true),
            KRO_OK);
  EXPECT_EQ(output, "\x01");
  EXPECT_EQ(FakeLog(),
            "connect Reader A share=3 proto=0\n"
            "control 42000008 10\n"
            "disconnect 0\n");
  EXPECT_EQ(FakePcsc_OpenCards(), 0);

  // Its own connection refused, and a failing exchange still closes it.
  FakePcsc_ScriptConnect(SCARD_E_NO_SMARTCARD, 0);
  EXPECT_EQ(terminal->ExecuteSecureOperation(0, "\x10", output, kSecureReaderDirect, &sw1, &sw2,
                                             0, true),
            KRO_E_DECODE);
  FakePcsc_SetControlAnswer(0x42000008ul, SCARD_E_COMM_DATA_LOST, nullptr, 0, 0);
  // A failing control exchange still leaves no connection open.
  EXPECT_EQ(terminal->ExecuteSecureOperation(0, "\x10", output, kSecureReaderDirect, &sw1, &sw2,
                                             0, true),
            KRO_E_FAILED);
  EXPECT_EQ(FakePcsc_OpenCards(), 0);
}

}  // namespace
}  // namespace ecard
