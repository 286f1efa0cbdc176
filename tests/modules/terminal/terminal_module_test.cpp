// The module through its table, as the host drives it, against the stand-in
// libpcsclite.so.1: slot guards and life cycle, the configuration, reader and
// card events with both removal patterns, daemon loss, listeners that call
// back into the module while readers go away, and Stop.
//
// The module runs with its real timings (a reader list every 1.75 s, status
// threads watching 2 s after the start), so scenarios are grouped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/terminal_host.h"
#include "tests/modules/terminal/event_recorder.h"
#include "tests/modules/terminal/fake_log.h"

namespace ecard {
namespace {

using ecard_test::EventRecorder;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// What the host's readFile gives for "kroPCSCTerminal.cfg".
std::string g_config;
// When this is set, ReadConfig imitates a host whose file read fails (see ReadConfig).
bool g_readFails = false;
std::string g_lastReadName;

// This is the host readFile callback. It records the requested name, so tests can check whether a
// start read the configuration. It then hands out g_config, or fails with KRO_E_PATH_NOT_FOUND
// while still leaving bytes in the buffer.
kroStatus ReadConfig(const char* name, std::vector<char>* bytes) {
  g_lastReadName = name;
  if (g_readFails) {
    bytes->assign({'x', 'y'});  // left behind by a failing host
    return KRO_E_PATH_NOT_FOUND;
  }
  bytes->assign(g_config.begin(), g_config.end());
  return KRO_OK;
}

// Inserts a card that offers only the T=1 protocol.
void Insert(const char* reader, const std::vector<unsigned char>& atr) {
  FakePcsc_InsertCard(reader, atr.data(), static_cast<unsigned>(atr.size()), SCARD_PROTOCOL_T1);
}

// Each test gets a freshly loaded module over a reset fake PC/SC library. TearDown fails the test
// if any PC/SC context is still open after Release.
class TerminalModuleTest : public ::testing::Test {
 protected:
  // The fake is reset before the module loads, so no readers, cards or scripts carry over from the
  // previous test. Every test starts with an empty configuration that reads successfully.
  void SetUp() override {
    FakePcsc_Reset();
    g_config.clear();
    g_readFails = false;
    std::string error;
    host = krohost::TerminalHost::Load(KRO_TERMINAL_MODULE, &error);
    ASSERT_TRUE(host) << error;
    host->SetReadFile(&ReadConfig);
  }
  // Release is called unconditionally when a host exists; a test that already released only gets
  // KRO_E_UNAVAILABLE back here.
  void TearDown() override {
    if (host) host->Release();
    EXPECT_EQ(FakePcsc_OpenContexts(), 0) << "every context released";
  }
  // Init, the recorder's listeners, monitoring.
  void StartWithRecorder() {
    ASSERT_EQ(host->Init(&recorder), KRO_OK);
    ASSERT_EQ(host->AddReaderListener(&EventRecorder::ReaderListener), KRO_OK);
    ASSERT_EQ(host->AddCardListener(&EventRecorder::CardListener), KRO_OK);
    ASSERT_EQ(host->StartMonitoring(), KRO_OK);
  }
  // These helpers fetch the function pointer from the host's slot table on each call, rather than
  // caching it.
  ConnectCardFn Connect() { return host->Slot<ConnectCardFn>(kSlotConnectCard); }
  TransmitApduFn Transmit() { return host->Slot<TransmitApduFn>(kSlotTransmitApdu); }
  DisconnectCardFn Disconnect() { return host->Slot<DisconnectCardFn>(kSlotDisconnectCard); }

  std::unique_ptr<krohost::TerminalHost> host;
  EventRecorder recorder;
};

TEST_F(TerminalModuleTest, ExportAndSlotsWithoutModule) {
  ASSERT_EQ(host->FillTable(nullptr), KRO_E_INVALID_ARG);
  TerminalFunctionTable table;
  // The table is pre-filled with junk, so a slot that FillTable did not write shows up as a
  // mismatch or a junk pointer.
  std::memset(&table, 0xAB, sizeof(table));
  ASSERT_EQ(host->FillTable(&table), KRO_OK);
  for (size_t i = 0; i < kTerminalSlots; ++i) {
    EXPECT_EQ(table.slot[i], host->Table().slot[i]) << i;
    EXPECT_NE(table.slot[i], nullptr) << i;
  }

  // The identity slots work in every state.
  const auto identity = [&] {
    std::string name, major, minor, patch, vendor;
    EXPECT_EQ(host->Slot<GetTerminalModuleNameFn>(kSlotGetTerminalModuleName)(name), KRO_OK);
    EXPECT_EQ(host->Slot<GetTerminalModuleVersionFn>(kSlotGetTerminalModuleVersion)(major, minor,
                                                                                    patch),
              KRO_OK);
    EXPECT_EQ(host->Slot<GetTerminalModuleVendorFn>(kSlotGetTerminalModuleVendor)(vendor), KRO_OK);
    EXPECT_EQ(name, "BRENHOLD Client PCSC Module");
    EXPECT_EQ(major + "." + minor + "." + patch, "0.1.1");
    EXPECT_EQ(vendor, "BRENHOLD Tessaril AG");
  };
  identity();

  std::string s;
  uint8_t sw = 0;
  SCARDHANDLE card = 0;
  ReaderFeatureInfo info{};
  struct Case {
    const char* name;
    kroStatus status;
  };
  // Every call here runs before Init, in array order, so each is expected to report
  // KRO_E_UNAVAILABLE, even Release and a connect with a null card pointer.
  const Case cases[] = {
      {"release", host->Release()},
      {"transmit", Transmit()("r", 1, "00", s, &sw, &sw, true, true)},
      {"secure", host->Slot<ExecuteSecureOperationFn>(kSlotExecuteSecureOperation)(
                     "r", 1, "", s, 1, &sw, &sw, 0, true)},
      {"card listener", host->AddCardListener(&EventRecorder::CardListener)},
      {"reader listener", host->AddReaderListener(&EventRecorder::ReaderListener)},
      {"start", host->StartMonitoring()},
      {"connect", Connect()("r", SCARD_SHARE_SHARED, &card)},
      {"connect without card pointer", Connect()("r", SCARD_SHARE_SHARED, nullptr)},
      {"disconnect", Disconnect()(1, SCARD_LEAVE_CARD)},
      {"begin", host->Slot<BeginCardTransactionFn>(kSlotBeginCardTransaction)(1)},
      {"end", host->Slot<EndCardTransactionFn>(kSlotEndCardTransaction)(1, 0)},
      {"features", host->Slot<GetReaderFeaturesFn>(kSlotGetReaderFeatures)("r", &info)},
      {"reconnect", host->Slot<ReconnectCardFn>(kSlotReconnectCard)("r", 1, 2, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, KRO_E_UNAVAILABLE) << c.name;
  // Argument checks that come before the module check.
  EXPECT_EQ(Disconnect()(0, SCARD_LEAVE_CARD), KRO_E_INVALID_ARG);
  EXPECT_EQ(host->Slot<GetReaderFeaturesFn>(kSlotGetReaderFeatures)("r", nullptr),
            KRO_E_INVALID_ARG);

  ASSERT_EQ(host->Init(&recorder), KRO_OK);
  // After Init, the null card pointer now gives KRO_E_INVALID_ARG, whereas before Init it gave
  // KRO_E_UNAVAILABLE. For connect, the module check therefore comes before this argument check.
  EXPECT_EQ(Connect()("r", SCARD_SHARE_SHARED, nullptr), KRO_E_INVALID_ARG);
  // The non-zero value shows that a failed connect writes 0 back.
  card = 77;
  EXPECT_EQ(Connect()("unknown", SCARD_SHARE_SHARED, &card), KRO_E_NO_VALUE);
  EXPECT_EQ(card, 0) << "cleared before connecting";
  EXPECT_EQ(Transmit()("unknown", 1, "00", s, &sw, &sw, true, true), KRO_E_NO_VALUE);
  ASSERT_EQ(host->Release(), KRO_OK);
  // The identity slots still answer after Release.
  identity();
}

TEST_F(TerminalModuleTest, InitAndReleaseLifeCycle) {
  // A null second argument is refused before any PC/SC context is opened.
  EXPECT_EQ(host->Slot<InitTerminalModuleFn>(kSlotInitTerminalModule)(&recorder, nullptr),
            KRO_E_INVALID_ARG);
  EXPECT_EQ(FakePcsc_OpenContexts(), 0);

  // The daemon down at Init: its code, nothing left behind.
  FakePcsc_StopDaemon();
  // When the daemon is down, Init passes the PC/SC error code through as its status, and it leaves
  // no module behind to release.
  EXPECT_EQ(host->Init(&recorder), static_cast<kroStatus>(SCARD_E_NO_SERVICE));
  EXPECT_EQ(host->Release(), KRO_E_UNAVAILABLE);
  FakePcsc_StartDaemon();

  ASSERT_EQ(host->Init(&recorder), KRO_OK);
  EXPECT_EQ(FakePcsc_OpenContexts(), 1);
  // A second Init is refused and changes nothing: the first module still
  // reaches PC/SC.
  EXPECT_EQ(host->Init(&recorder), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(FakePcsc_OpenContexts(), 1);
  EXPECT_EQ(host->StartMonitoring(), KRO_OK);
  // Only the first StartMonitoring after an Init is accepted.
  EXPECT_EQ(host->StartMonitoring(), KRO_E_NOT_INITIALISED);
  // The accepted start asked the host for the configuration by this exact name.
  EXPECT_EQ(g_lastReadName, "kroPCSCTerminal.cfg");
  g_lastReadName.clear();
  EXPECT_EQ(host->Release(), KRO_OK);
  EXPECT_EQ(g_lastReadName, "") << "the refused start read nothing";
  EXPECT_EQ(FakePcsc_OpenContexts(), 0);
  EXPECT_EQ(host->Release(), KRO_E_UNAVAILABLE);

  // Init again after a release loads and binds afresh.
  ASSERT_EQ(host->Init(&recorder), KRO_OK);
  EXPECT_EQ(host->Release(), KRO_OK);
}

// Each case runs a full Init, start and Release cycle, and only the status of StartMonitoring
// varies. A missing or unreadable file counts as an empty configuration, while a host without any
// readFile callback gives KRO_E_BAD_FORMAT.
TEST_F(TerminalModuleTest, Configuration) {
  struct Case {
    const char* name;
    std::string text;
    bool readFails;
    bool withReadFile;
    kroStatus status;
  };
  const Case cases[] = {
      {"no file", "", false, true, KRO_OK},
      {"failing readFile", "", true, true, KRO_OK},
      {"no ignore section", "[other]\nx=1\n", false, true, KRO_OK},
      {"ignore section with readers", "[ignore]\nReader One\nReader Two=\n", false, true, KRO_OK},
      {"Ignore is another section", "[Ignore]\n", false, true, KRO_OK},
      // A header without entries makes no section of the INI reader.
      {"ignore header without keys", "[ignore]\n", false, true, KRO_OK},
      {"unparsable", "[ignore]\nR\xC3\xA4" "der\n", false, true, KRO_E_BAD_FORMAT},
      {"no readFile", "", false, false, KRO_E_BAD_FORMAT},
  };
  for (const Case& c : cases) {
    g_config = c.text;
    g_readFails = c.readFails;
    host->SetReadFile(c.withReadFile ? &ReadConfig : nullptr);
    ASSERT_EQ(host->Init(&recorder), KRO_OK) << c.name;
    EXPECT_EQ(host->StartMonitoring(), c.status) << c.name;
    EXPECT_EQ(host->Release(), KRO_OK) << c.name;
  }
}

// Readers with and without a card, an ignored one, a reader in a bad state,
// and readers that go away in pcsc-lite's way, the Windows way and at once.
TEST_F(TerminalModuleTest, ReaderAndCardEvents) {
  g_config = "[ignore]\nIgnored Reader\n";
  const auto atr = ecard_test::kAtrT1;
  const std::string atrHex = krohost::HexText(atr.data(), atr.size());
  const char* const watched[] = {"Reader Card", "Reader Empty", "Reader Bad", "Reader Lite",
                                 "Reader Win", "Reader Forgotten"};
  for (const char* r : watched) FakePcsc_AddReader(r);
  FakePcsc_AddReader("Ignored Reader");
  Insert("Reader Card", atr);
  Insert("Ignored Reader", atr);
  const std::string longName(300, 'L');
  FakePcsc_AddReader(longName.c_str());

  const auto started = Clock::now();
  StartWithRecorder();
  for (const char* r : watched) ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, r)) << r;
  EXPECT_GE(Clock::now() - started, milliseconds(1500)) << "the first pass comes after 1.75 s";
  const std::string cut(255, 'L');
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, cut));

  // The first state of each watch: a card, or an empty slot.
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader Card"));
  for (const char* r : {"Reader Empty", "Reader Bad", "Reader Lite", "Reader Win"}) {
    ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, r)) << r;
  }
  // Insertion events carry the ATR as hex text, and reader-added events carry no ATR. The listener
  // index each event came through is fixed by the order in which StartWithRecorder registered the
  // listeners.
  for (const auto& e : recorder.Events()) {
    if (e.event == TERMINAL_EVENT_CARD_INSERTED) {
      EXPECT_EQ(e.atrHex, atrHex);
      EXPECT_EQ(e.listener, 2);
    }
    if (e.event == TERMINAL_EVENT_READER_ADDED) {
      EXPECT_EQ(e.atrLength, 0u);
      EXPECT_EQ(e.listener, 0);
    }
  }

  // Out and in again: one event each.
  FakePcsc_RemoveCard("Reader Card");
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, "Reader Card"));
  Insert("Reader Card", atr);
  // The count argument 2 waits for the second insertion event of this reader.
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader Card", 2));

  // A card held by another application and then released: only the arrival.
  FakePcsc_SetStateOverride("Reader Empty", SCARD_STATE_PRESENT | SCARD_STATE_INUSE);
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader Empty"));
  FakePcsc_SetStateOverride("Reader Empty", SCARD_STATE_PRESENT);

  // A reader in a bad state is not gone; the three others are.
  FakePcsc_SetStateOverride("Reader Bad", SCARD_STATE_UNAVAILABLE);
  FakePcsc_ReaderVanishes("Reader Lite", 1);
  FakePcsc_ReaderVanishes("Reader Win", 0);
  FakePcsc_ForgetReader("Reader Forgotten");
  for (const char* r : {"Reader Lite", "Reader Win", "Reader Forgotten"}) {
    ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_REMOVED, r)) << r;
  }
  // Two more polling passes: nothing is reported twice or taken on again.
  std::this_thread::sleep_for(milliseconds(0));
  // This waits 3.6 s, a little over two polling passes of 1.75 s each, for a second addition of a
  // removed reader that must not happen.
  EXPECT_FALSE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, "Reader Lite", 2, milliseconds(3600)));
  for (const char* r : {"Reader Lite", "Reader Win", "Reader Forgotten"}) {
    EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, r), 1u) << r;
  }
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, "Reader Bad"), 0u);
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_CARD_INSERTED, "Reader Empty"), 1u);
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_CARD_INSERTED, "Reader Card"), 2u);
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_CARD_REMOVED, "Reader Card"), 1u);

  // Release: the remaining readers get their removal, once, and then
  // nothing more is called.
  ASSERT_EQ(host->Release(), KRO_OK);
  for (const char* r : {"Reader Card", "Reader Empty", "Reader Bad"}) {
    EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, r), 1u) << r;
  }
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, cut), 1u);
  // The ignored reader never shows up in any recorded event, neither as a reader nor for its card.
  for (const auto& e : recorder.Events()) EXPECT_NE(e.reader, "Ignored Reader");
  const size_t after = recorder.Size();
  // Any listener call after Release would raise the event count within these 300 ms.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(recorder.Size(), after);
}

// The daemon goes away and comes back: every reader is removed, status
// threads don't spin, and the readers are taken on afresh.
TEST_F(TerminalModuleTest, DaemonRestart) {
  FakePcsc_AddReader("Reader A");
  FakePcsc_AddReader("Reader B");
  Insert("Reader A", ecard_test::kAtrT1);
  StartWithRecorder();
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader A"));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, "Reader B"));

  FakePcsc_StopDaemon();
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_REMOVED, "Reader A"));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_REMOVED, "Reader B"));
  // Status calls are counted over one second while the daemon is down. Fewer than 20 means the
  // status threads are not retrying in a tight loop.
  const unsigned long before = FakePcsc_StatusCalls();
  std::this_thread::sleep_for(milliseconds(1000));
  EXPECT_LT(FakePcsc_StatusCalls() - before, 20u) << "status threads pause after failures";

  FakePcsc_StartDaemon();
  // The count 2 waits for the second addition, the first one after the restart.
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, "Reader A", 2));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, "Reader B", 2));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader A", 2));

  SCARDHANDLE card = 0;
  EXPECT_EQ(Connect()("Reader A", SCARD_SHARE_SHARED, &card), KRO_OK);
  EXPECT_EQ(Disconnect()(card, SCARD_LEAVE_CARD), KRO_OK);

  // A restart between two passes: the old contexts are dead
  // (SCARD_E_INVALID_HANDLE) while the daemon answers again.
  FakePcsc_StopDaemon();
  FakePcsc_StartDaemon();
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_REMOVED, "Reader A", 2));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, "Reader A", 3));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader A", 3));

  ASSERT_EQ(host->Release(), KRO_OK);
  // Each reader is removed three times: on the daemon stop, on the quick restart, and on Release.
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, "Reader A"), 3u);
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, "Reader B"), 3u);
}

// Listeners that call back into the module while another reader goes away
// finish in time: a card listener connects and transmits (slowly) while a
// reader is being removed, and the removal's own listener connects too.
struct ReentryProbe {
  krohost::TerminalHost* host = nullptr;
  EventRecorder* recorder = nullptr;
  std::atomic<int> transmitted{0};
  std::atomic<int> removalConnects{0};
  std::atomic<int64_t> slowestMs{0};
};
ReentryProbe g_probe;

// Raises slowestMs to ms only if ms is larger. A failed compare_exchange_weak reloads seen, so the
// loop ends once the stored value is at least ms. For example, with 120 stored and ms 400, 400 is
// stored; a later call with ms 200 then sees 400 and leaves it.
void NoteDuration(Clock::time_point start) {
  const int64_t ms =
      std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  int64_t seen = g_probe.slowestMs.load();
  while (ms > seen && !g_probe.slowestMs.compare_exchange_weak(seen, ms)) {
  }
}

// On the insertion in "Reader Busy", this makes "Reader Leaving" vanish and then connects and
// sends four commands. With the 150 ms transmit delay set in the test, the listener is still busy
// (at least 600 ms) while the other reader's removal is handled.
void ConnectingCardListener(int32_t event, TerminalEventRecord record, void* cookie) {
  EventRecorder::CardListener(event, record, cookie);
  if (event != TERMINAL_EVENT_CARD_INSERTED || std::string(record.readerName) != "Reader Busy") {
    return;
  }
  const auto start = Clock::now();
  FakePcsc_ReaderVanishes("Reader Leaving", 1);
  SCARDHANDLE card = 0;
  auto* host = g_probe.host;
  if (host->Slot<ConnectCardFn>(kSlotConnectCard)("Reader Busy", SCARD_SHARE_SHARED, &card) !=
      KRO_OK) {
    return;
  }
  for (int i = 0; i < 4; ++i) {
    std::string response;
    uint8_t sw1 = 0, sw2 = 0;
    // Only exchanges that succeed and whose first status byte is 0x90 are counted.
    if (host->Slot<TransmitApduFn>(kSlotTransmitApdu)("Reader Busy", card, "00A4040C", response,
                                                      &sw1, &sw2, true, true) == KRO_OK &&
        sw1 == 0x90) {
      ++g_probe.transmitted;
    }
  }
  host->Slot<DisconnectCardFn>(kSlotDisconnectCard)(card, SCARD_LEAVE_CARD);
  NoteDuration(start);
}

// While the removal of "Reader Leaving" is being reported, this listener connects to the other
// reader, which is still present, and closes that connection again.
void ConnectingReaderListener(int32_t event, TerminalEventRecord record, void* cookie) {
  EventRecorder::ReaderListener(event, record, cookie);
  if (event != TERMINAL_EVENT_READER_REMOVED ||
      std::string(record.readerName) != "Reader Leaving") {
    return;
  }
  const auto start = Clock::now();
  SCARDHANDLE card = 0;
  if (g_probe.host->Slot<ConnectCardFn>(kSlotConnectCard)("Reader Busy", SCARD_SHARE_SHARED,
                                                          &card) == KRO_OK) {
    ++g_probe.removalConnects;
    g_probe.host->Slot<DisconnectCardFn>(kSlotDisconnectCard)(card, SCARD_LEAVE_CARD);
  }
  NoteDuration(start);
}

TEST_F(TerminalModuleTest, ListenersCallingBackWhileReadersGo) {
  FakePcsc_AddReader("Reader Busy");
  FakePcsc_AddReader("Reader Leaving");
  FakePcsc_SetTransmitDelayMs(150);
  Insert("Reader Busy", ecard_test::kAtrT1);
  g_probe.host = host.get();
  g_probe.recorder = &recorder;
  ASSERT_EQ(host->Init(&recorder), KRO_OK);
  ASSERT_EQ(host->AddReaderListener(&ConnectingReaderListener), KRO_OK);
  ASSERT_EQ(host->AddCardListener(&ConnectingCardListener), KRO_OK);
  ASSERT_EQ(host->StartMonitoring(), KRO_OK);

  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader Busy"));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_REMOVED, "Reader Leaving"));
  // The test polls every 20 ms for up to 5 s until all four transmits and the removal-time connect
  // have happened.
  const auto deadline = Clock::now() + milliseconds(5000);
  while ((g_probe.transmitted.load() < 4 || g_probe.removalConnects.load() < 1) &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_EQ(g_probe.transmitted.load(), 4);
  EXPECT_EQ(g_probe.removalConnects.load(), 1);
  // No listener's callback work took 3 s or more.
  EXPECT_LT(g_probe.slowestMs.load(), 3000);
  ASSERT_EQ(host->Release(), KRO_OK);
  // Every connection the listeners opened was closed again.
  EXPECT_EQ(FakePcsc_OpenCards(), 0);
}

TEST_F(TerminalModuleTest, StopWithThreeReaders) {
  const char* const readers[] = {"Reader 1", "Reader 2", "Reader 3"};
  for (const char* r : readers) FakePcsc_AddReader(r);
  Insert("Reader 2", ecard_test::kAtrT1);
  ASSERT_EQ(host->Init(&recorder), KRO_OK);
  ASSERT_EQ(host->AddReaderListener(&EventRecorder::ReaderListener), KRO_OK);
  // A second reader listener is registered, so each reader removal should be delivered twice, once
  // per listener index.
  ASSERT_EQ(host->AddReaderListener(&EventRecorder::SecondReaderListener), KRO_OK);
  ASSERT_EQ(host->AddCardListener(&EventRecorder::CardListener), KRO_OK);
  ASSERT_EQ(host->StartMonitoring(), KRO_OK);
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, "Reader 2"));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, "Reader 1"));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, "Reader 3"));
  // The recorder is cleared, so only the events caused by Release are counted below.
  recorder.Clear();

  const auto start = Clock::now();
  ASSERT_EQ(host->Release(), KRO_OK);
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
  const auto events = recorder.Events();
  // Six events are expected: three readers times two reader listeners, and no card events at all.
  ASSERT_EQ(events.size(), 6u);
  for (const char* r : readers) {
    EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, r, 0), 1u) << r;
    EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, r, 1), 1u) << r;
  }
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(recorder.Size(), 6u) << "no listener call after the release";
}

}  // namespace
}  // namespace ecard
