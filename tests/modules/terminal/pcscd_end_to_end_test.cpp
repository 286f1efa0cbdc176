// The module against a real pcscd with vsmartcard's virtual reader and our
// virtual card: readers appear, a card is inserted, used and pulled, reader
// information is read through the card, and feature discovery fails cleanly
// on a reader that has no features. kro-host's terminal commands run against
// the same daemon.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "host/terminal_host.h"
#include "tests/fakes/vicc/virtual_card.h"
#include "tests/modules/terminal/event_recorder.h"
#include "tests/modules/terminal/pcscd_daemon.h"

extern char** environ;

namespace ecard {
namespace {

using ecard_test::EventRecorder;

constexpr const char* kSlot0 = "Virtual PCD 00 00";
constexpr const char* kSlot1 = "Virtual PCD 00 01";
// T=1 only, one historical byte.
const std::string kAtr("\x3B\x81\x01\x41\xC1", 5);

std::map<std::string, std::string> CardAnswers() {
  return {
      {"00A4040C", std::string("\x90\x00", 2)},
      {"00CA010000", std::string("KRO\x90\x00", 5)},
      {"00CA020000", std::string("\x90", 1)},
      {"FF9A010100", std::string("Korvalis Test\x90\x00", 15)},
      {"FF9A010300", std::string("Virtual Card\x90\x00", 14)},
      {"FF9A010600", std::string("1.0\x90\x00", 5)},
      {"FF9A010700", std::string("\x6A\x82", 2)},
  };
}

// The card drops its connection instead of answering this command: pcscd
// then reports the transmit a success with an answer of no bytes.
constexpr const char* kHangUp = "00CA0F0000";

class PcscdEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    daemon = new ecard_test::PcscdDaemon();
    startError = daemon->Start();
  }
  static void TearDownTestSuite() {
    delete daemon;
    daemon = nullptr;
  }
  void SetUp() override {
    if (!daemon->SkipReason().empty()) {
      if (ecard_test::MustNotSkip()) {
        FAIL() << daemon->SkipReason() << " (CI is set: these tests must run)";
      }
      GTEST_SKIP() << daemon->SkipReason();
    }
    ASSERT_EQ(startError, "") << "the test needs its own pcscd";
    card = std::make_unique<kro_test::VirtualCard>(daemon->CardPort(), kAtr, CardAnswers(),
                                                   std::set<std::string>{kHangUp});
  }
  void TearDown() override {
    card.reset();
    if (HasFailure() && !daemon->LogPath().empty()) {
      std::ifstream log(daemon->LogPath());
      std::stringstream text;
      text << log.rdbuf();
      std::printf("pcscd log:\n%s\n", text.str().c_str());
    }
  }
  static ecard_test::PcscdDaemon* daemon;
  static std::string startError;
  std::unique_ptr<kro_test::VirtualCard> card;
};

ecard_test::PcscdDaemon* PcscdEndToEnd::daemon = nullptr;
std::string PcscdEndToEnd::startError;

TEST_F(PcscdEndToEnd, ReadersCardsAndOperations) {
  std::string error;
  auto host = krohost::TerminalHost::Load(KRO_TERMINAL_MODULE, &error);
  ASSERT_TRUE(host) << error;
  EventRecorder recorder;
  ASSERT_EQ(host->Init(&recorder), KRO_OK);
  ASSERT_EQ(host->AddReaderListener(&EventRecorder::ReaderListener), KRO_OK);
  ASSERT_EQ(host->AddCardListener(&EventRecorder::CardListener), KRO_OK);
  ASSERT_EQ(host->StartMonitoring(), KRO_OK);

  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, kSlot0));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_READER_ADDED, kSlot1));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, kSlot0)) << "empty at the start";

  ASSERT_TRUE(card->Insert(5000));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, kSlot0));
  for (const auto& e : recorder.Events()) {
    if (e.event == TERMINAL_EVENT_CARD_INSERTED) {
      EXPECT_EQ(e.atrHex, "3B810141C1");
    }
  }

  const auto connect = host->Slot<ConnectCardFn>(kSlotConnectCard);
  const auto transmit = host->Slot<TransmitApduFn>(kSlotTransmitApdu);
  SCARDHANDLE handle = 0;
  ASSERT_EQ(connect(kSlot0, SCARD_SHARE_SHARED, &handle), KRO_OK);
  ASSERT_NE(handle, 0);

  std::string response;
  uint8_t sw1 = 0;
  uint8_t sw2 = 0;
  EXPECT_EQ(transmit(kSlot0, handle, "00CA010000", response, &sw1, &sw2, true, true), KRO_OK);
  EXPECT_EQ(response, "KRO");
  EXPECT_EQ(sw1, 0x90);
  EXPECT_EQ(sw2, 0x00);
  EXPECT_EQ(transmit(kSlot0, handle, std::string("\x00\xB0\x00\x00", 4), response, &sw1, &sw2,
                     false, false),
            KRO_OK);
  EXPECT_EQ(response, std::string("\x6D\x00", 2));
  EXPECT_EQ(transmit(kSlot0, handle, "00C", response, &sw1, &sw2, true, true), KRO_E_INVALID_ARG);
  EXPECT_EQ(transmit("No Such Reader", handle, "00", response, &sw1, &sw2, true, true),
            KRO_E_NO_VALUE);

  // The card drops its connection while pcscd waits for its answer: no
  // answer at all is a failed transmit, and the status bytes are left alone.
  sw1 = 0x12;
  sw2 = 0x34;
  EXPECT_EQ(transmit(kSlot0, handle, kHangUp, response, &sw1, &sw2, true, true), KRO_E_FAILED);
  EXPECT_EQ(sw1, 0x12);
  EXPECT_EQ(sw2, 0x34);
  host->Slot<DisconnectCardFn>(kSlotDisconnectCard)(handle, SCARD_LEAVE_CARD);
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, kSlot0, 2));
  // The card put back; the rows below run on it.
  ASSERT_TRUE(card->Insert(5000));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, kSlot0, 2));
  ASSERT_EQ(connect(kSlot0, SCARD_SHARE_SHARED, &handle), KRO_OK);

  const auto begin = host->Slot<BeginCardTransactionFn>(kSlotBeginCardTransaction);
  const auto end = host->Slot<EndCardTransactionFn>(kSlotEndCardTransaction);
  EXPECT_EQ(begin(handle), KRO_OK);
  EXPECT_EQ(end(handle, SCARD_LEAVE_CARD), KRO_OK);
  EXPECT_EQ(end(handle, SCARD_LEAVE_CARD), KRO_OK) << "no transaction open counts as success";
  EXPECT_EQ(host->Slot<ReconnectCardFn>(kSlotReconnectCard)(kSlot0, handle, SCARD_SHARE_SHARED,
                                                            SCARD_LEAVE_CARD),
            KRO_OK);

  // Reader information through the card's answers; the virtual reader has
  // no features, so discovery fails, on the host's handle and on its own.
  const auto features = host->Slot<GetReaderFeaturesFn>(kSlotGetReaderFeatures);
  ReaderFeatureInfo info{};
  info.cardHandle = handle;
  EXPECT_EQ(features(kSlot0, &info), KRO_E_FAILED);
  EXPECT_EQ(info.vendorName, "Korvalis Test");
  EXPECT_EQ(info.productName, "Virtual Card");
  EXPECT_EQ(info.firmwareVersion, "1.0");
  EXPECT_EQ(info.driverVersion, std::string("\x6A\x82", 2));
  EXPECT_EQ(info.verifyPinDirect + info.executePace, 0);
  EXPECT_EQ(transmit(kSlot0, handle, "00A4040C", response, &sw1, &sw2, true, true), KRO_OK)
      << "the host's connection stays usable";
  ReaderFeatureInfo own{};
  EXPECT_EQ(features(kSlot0, &own), KRO_E_FAILED);
  EXPECT_EQ(own.vendorName, "Korvalis Test");

  std::string output;
  EXPECT_EQ(host->Slot<ExecuteSecureOperationFn>(kSlotExecuteSecureOperation)(
                kSlot0, handle, "", output, kSecurePace, &sw1, &sw2, 0, true),
            KRO_E_FAILED)
      << "no PACE feature: nothing sent";

  EXPECT_EQ(host->Slot<DisconnectCardFn>(kSlotDisconnectCard)(handle, SCARD_LEAVE_CARD), KRO_OK);
  EXPECT_EQ(host->Slot<DisconnectCardFn>(kSlotDisconnectCard)(handle, SCARD_LEAVE_CARD),
            KRO_E_DECODE);

  // The card pulled and put back.
  card->Remove();
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, kSlot0, 3));
  ASSERT_TRUE(card->Insert(5000));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, kSlot0, 3));
  EXPECT_EQ(connect(kSlot0, SCARD_SHARE_SHARED, &handle), KRO_OK);
  card->Remove();
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, kSlot0, 4));
  EXPECT_EQ(transmit(kSlot0, handle, "00A4040C", response, &sw1, &sw2, true, true), KRO_E_FAILED)
      << "a pulled card";
  host->Slot<DisconnectCardFn>(kSlotDisconnectCard)(handle, SCARD_LEAVE_CARD);

  ASSERT_EQ(host->Release(), KRO_OK);
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, kSlot0), 1u);
  EXPECT_EQ(recorder.Count(TERMINAL_EVENT_READER_REMOVED, kSlot1), 1u);
}

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
  *status = pclose(pipe);
  return output;
}

TEST_F(PcscdEndToEnd, HostCommands) {
  ASSERT_TRUE(card->Insert(5000));
  const std::string hostCommand = std::string(KRO_HOST) + " ";
  const std::string module = std::string(" --module ") + KRO_TERMINAL_MODULE + " ";
  int status = -1;
  EXPECT_EQ(RunCommand(hostCommand + "readers" + module, &status),
            std::string(kSlot0) + "\n" + kSlot1 + "\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RunCommand(hostCommand + "apdu" + module + "'" + kSlot0 + "' 00ca010000", &status),
            "response 4B524F\nsw 9000\n");
  EXPECT_EQ(status, 0);
  // An answer shorter than the status word is said so, not shown as sw 0000.
  EXPECT_EQ(RunCommand(hostCommand + "apdu" + module + "'" + kSlot0 + "' 00ca020000", &status),
            "response 90\nno status word\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
  RunCommand(hostCommand + "apdu" + module + "'" + kSlot1 + "' 00ca010000 2>/dev/null", &status);
  EXPECT_NE(status, 0) << "no card in the second slot";

  // A card that drops its connection instead of answering: the transmit
  // failed, not an answer without a status word. Then the card is put back
  // and answers again; the module in this process sees it go and come.
  std::string error;
  auto host = krohost::TerminalHost::Load(KRO_TERMINAL_MODULE, &error);
  ASSERT_TRUE(host) << error;
  EventRecorder recorder;
  ASSERT_EQ(host->Init(&recorder), KRO_OK);
  ASSERT_EQ(host->AddCardListener(&EventRecorder::CardListener), KRO_OK);
  ASSERT_EQ(host->StartMonitoring(), KRO_OK);
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, kSlot0));
  EXPECT_EQ(RunCommand(hostCommand + "apdu" + module + "'" + kSlot0 + "' " + kHangUp + " 2>&1",
                       &status),
            "kro-host: transmit failed (0xE100FFFF)\n");
  EXPECT_NE(WEXITSTATUS(status), 0);
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_REMOVED, kSlot0));
  ASSERT_TRUE(card->Insert(5000));
  ASSERT_TRUE(recorder.WaitFor(TERMINAL_EVENT_CARD_INSERTED, kSlot0, 2));
  EXPECT_EQ(RunCommand(hostCommand + "apdu" + module + "'" + kSlot0 + "' 00ca010000", &status),
            "response 4B524F\nsw 9000\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host->Release(), KRO_OK);
}

// `kro-host watch` in a child process whose output the test reads.
class WatchProcess {
 public:
  explicit WatchProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    readFd = fds[0];
  }
  ~WatchProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (readFd >= 0) close(readFd);
  }
  // Reads until `text` shows up in the output or the time is over.
  bool WaitForOutput(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || readFd < 0) return false;
      pollfd pfd{readFd, POLLIN, 0};
      if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(readFd, buffer, sizeof(buffer));
      if (n <= 0) return output.find(text) != std::string::npos;
      output.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // SIGINT, then the exit status (-1 when it did not end in time).
  int Interrupt(int timeoutMs) {
    if (pid <= 0) return -1;
    kill(pid, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      usleep(20000);
    }
    pid = -1;
    // The rest of the output, up to the end of the pipe.
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(readFd, buffer, sizeof(buffer))) > 0) {
      output.append(buffer, static_cast<size_t>(n));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& Output() const { return output; }

 private:
  pid_t pid = -1;
  int readFd = -1;
  std::string output;
};

TEST_F(PcscdEndToEnd, HostWatchesUntilInterrupted) {
  WatchProcess watch({KRO_HOST, "watch", "--module", KRO_TERMINAL_MODULE});
  ASSERT_TRUE(watch.WaitForOutput(std::string("reader added: ") + kSlot0 + "\n", 6000))
      << watch.Output();
  ASSERT_TRUE(watch.WaitForOutput(std::string("card removed: ") + kSlot0 + "\n", 6000));
  ASSERT_TRUE(card->Insert(5000));
  ASSERT_TRUE(
      watch.WaitForOutput(std::string("card inserted: ") + kSlot0 + " (ATR 3B810141C1)\n", 6000))
      << watch.Output();
  EXPECT_EQ(watch.Interrupt(5000), 0);
  EXPECT_NE(watch.Output().find(std::string("reader removed: ") + kSlot0 + "\n"),
            std::string::npos)
      << watch.Output();
}

}  // namespace
}  // namespace ecard

int main(int argc, char** argv) {
  ecard_test::RunWhereMountsArePrivate(argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
