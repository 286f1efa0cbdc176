/*
 * Implements the readers, watch and apdu commands over a loaded terminal module. Each command
 * strips an optional --module path and checks the remaining operands. Start then loads the module,
 * inits it with a Session as cookie and registers Listener for reader and card events. Listener
 * runs on the module's threads: it keeps the Session's reader set under its mutex and wakes
 * waiters through its condition variable, and in watch it also prints each event. Each command
 * that got a host from Start calls Release before returning.
 */
#include "host/terminal_command.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/command_options.h"
#include "host/command_usage.h"
#include "host/standard_output.h"
#include "host/terminal_host.h"
#include "host/visible_text.h"
#include "platform/text/string_convert.h"

namespace krohost {
namespace {

using std::chrono::milliseconds;

// Shared by the listeners, which run on the module's threads.
struct Session {
  // Guards `readers` and `print`; the commands hold it while they wait on `changed` and read the
  // set.
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> readers;
  // Set before Start, so it does not change while listeners run.
  bool print = false;
};

const char* EventName(int32_t event) {
  switch (event) {
    case ecard::TERMINAL_EVENT_READER_ADDED: return "reader added";
    case ecard::TERMINAL_EVENT_READER_REMOVED: return "reader removed";
    case ecard::TERMINAL_EVENT_CARD_INSERTED: return "card inserted";
    case ecard::TERMINAL_EVENT_CARD_REMOVED: return "card removed";
    default: return "event";
  }
}

// One listener serves both reader and card events: only reader added and removed change the set,
// while card events are only printed and notified.
void Listener(int32_t event, ecard::TerminalEventRecord record, void* cookie) {
  auto* session = static_cast<Session*>(cookie);
  std::lock_guard lock(session->mutex);
  const std::string name(record.readerName);
  if (event == ecard::TERMINAL_EVENT_READER_ADDED) session->readers.insert(name);
  if (event == ecard::TERMINAL_EVENT_READER_REMOVED) session->readers.erase(name);
  if (session->print) {
    // The name comes from the reader's device: shown with its control
    // bytes escaped.
    const std::string shown = VisibleText(name);
    if (record.atrLength > 0) {
      std::printf("%s: %s (ATR %s)\n", EventName(event), shown.c_str(),
                  HexText(record.atr, record.atrLength).c_str());
    } else {
      std::printf("%s: %s\n", EventName(event), shown.c_str());
    }
    // Output that cannot be written ends the watch (its sigwait).
    if (!FlushStandardOutput()) kill(getpid(), SIGTERM);
  }
  // Notified on every event, so a waiting predicate is rechecked after each change.
  session->changed.notify_all();
}

std::string UsageText() {
  return "usage: kro-host readers [--module PATH]\n"
         "       kro-host watch [--module PATH]\n"
         "       kro-host apdu [--module PATH] READER HEX\n"
         "  readers  list the card readers the terminal module sees\n"
         "  watch    print reader and card events until interrupted\n"
         "  apdu     connect to the card in READER, send the APDU given as hex text and\n"
         "           print the response and its status word (exit 1 when the answer is\n"
         "           shorter than the two status bytes)\n"
         "  --module the terminal module (default: " +
         TerminalHost::DefaultModulePath() +
         ")\n"
         "pcscd must be running.\n";
}

// --help, an unknown option or a wrong operand count: the exit code; -1
// when the arguments fit.
int CheckArguments(int argc, char** argv, int operands) {
  if (AsksForHelp(argc, argv)) return ShowHelp(UsageText());
  for (int i = 0; i < argc; ++i) {
    if (!IsOption(argv[i])) continue;
    // "--module" alone: ModulePath leaves it when no value follows.
    if (argc == 1 && std::strcmp(argv[i], "--module") == 0) {
      return MissingValue(UsageText(), argv[i]);
    }
    // Any other option, or --module anywhere but the front, counts as unknown.
    return UnknownOption(UsageText(), argv[i]);
  }
  // The operand count must match exactly: readers and watch take 0, apdu takes 2.
  return argc == operands ? -1 : UsageError(UsageText());
}

// Takes "--module PATH" off the front of the arguments.
std::string ModulePath(int* argc, char*** argv) {
  // Only the first argument is looked at, so --module must come before the operands; for example,
  // `--module m.so R 00A4` leaves argc 2 with argv at R.
  if (*argc >= 2 && std::strcmp((*argv)[0], "--module") == 0) {
    std::string path = (*argv)[1];
    *argc -= 2;
    *argv += 2;
    return path;
  }
  return TerminalHost::DefaultModulePath();
}

// Loads the module and starts the monitoring with the session's listener.
std::unique_ptr<TerminalHost> Start(const std::string& path, Session* session) {
  std::string error;
  auto host = TerminalHost::Load(path, &error);
  if (!host) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return nullptr;
  }
  // Listener casts its cookie back to Session*, so the session passed here must outlive the host's
  // Release.
  kroStatus status = host->Init(session);
  if (status != KRO_OK) {
    std::fprintf(stderr,
                 "kro-host: the terminal module's Init failed (0x%08X); is pcscd running?\n",
                 status);
    return nullptr;
  }
  // Both listeners are registered before StartMonitoring, so they are in place when the first pass
  // reports readers.
  host->AddReaderListener(&Listener);
  host->AddCardListener(&Listener);
  status = host->StartMonitoring();
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: monitoring did not start (0x%08X)\n", status);
    // Init succeeded, so the module is released before the host is dropped.
    host->Release();
    return nullptr;
  }
  return host;
}

}  // namespace

// Splits a raw answer into a body and its last two octets, the status word. For example, 9000
// prints an empty response and sw 9000; a one-octet answer prints only the response, with "no
// status word", and returns 1.
int PrintAnswer(const std::string& answer) {
  if (answer.size() < 2) {
    std::printf("response %s\nno status word\n", HexText(answer.data(), answer.size()).c_str());
    return 1;
  }
  const size_t body = answer.size() - 2;
  std::printf("response %s\nsw %s\n", HexText(answer.data(), body).c_str(),
              HexText(answer.data() + body, 2).c_str());
  return 0;
}

int ReadersCommand(int argc, char** argv) {
  const std::string path = ModulePath(&argc, &argv);
  if (const int code = CheckArguments(argc, argv, 0); code >= 0) return code;
  Session session;
  auto host = Start(path, &session);
  if (!host) return 1;
  // The module lists the readers every 1.75 s; one pass and a margin.
  std::vector<std::string> names;
  {
    std::unique_lock lock(session.mutex);
    // The predicate never holds, so this always waits the full 2.5 s, and a notification only
    // wakes it to recheck. The set is copied while still locked.
    session.changed.wait_for(lock, milliseconds(2500), [] { return false; });
    names.assign(session.readers.begin(), session.readers.end());
  }
  // The names are copied before Release, since listeners may change the set until then.
  host->Release();
  if (names.empty()) std::printf("no readers\n");
  for (const std::string& name : names) std::printf("%s\n", VisibleText(name).c_str());
  return 0;
}

int WatchCommand(int argc, char** argv) {
  const std::string path = ModulePath(&argc, &argv);
  if (const int code = CheckArguments(argc, argv, 0); code >= 0) return code;
  // The signals are taken by sigwait below, not by the module's threads.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Blocked before Start, so the module's threads created afterwards inherit the mask and the
  // signals stay pending for sigwait.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  Session session;
  session.print = true;
  auto host = Start(path, &session);
  if (!host) return 1;
  std::fprintf(stderr, "kro-host: watching readers and cards; Ctrl-C ends\n");
  int signal = 0;
  // Returns on the first SIGINT or SIGTERM, including the SIGTERM that Listener sends when output
  // fails.
  sigwait(&signals, &signal);
  host->Release();
  return 0;
}

int ApduCommand(int argc, char** argv) {
  const std::string path = ModulePath(&argc, &argv);
  if (const int code = CheckArguments(argc, argv, 2); code >= 0) return code;
  // After ModulePath and CheckArguments, argv[0] and argv[1] are exactly READER and HEX.
  const std::string reader = argv[0];
  const std::string command = argv[1];
  // Checked before connecting: the module would refuse it only at transmit.
  if (std::string bytes; command.empty() || HexStringToBytes(command, &bytes) != KRO_OK) {
    return UsageError(UsageText(),
                      "HEX is not an APDU in hex digits: " + QuotedText(command));
  }
  Session session;
  auto host = Start(path, &session);
  if (!host) return 1;
  bool found = false;
  {
    std::unique_lock lock(session.mutex);
    // Waits up to 5 s for monitoring to report the named reader. It returns at once if the reader
    // is already in the set, and gives false on timeout.
    found = session.changed.wait_for(lock, milliseconds(5000),
                                     [&] { return session.readers.count(reader) != 0; });
  }
  int result = 1;
  SCARDHANDLE card = 0;
  // Stays KRO_E_NO_VALUE only on the no-reader path, where it is not printed.
  kroStatus status = KRO_E_NO_VALUE;
  if (!found) {
    std::fprintf(stderr, "kro-host: no reader %s\n", QuotedText(reader).c_str());
  } else if ((status = host->Slot<ecard::ConnectCardFn>(ecard::kSlotConnectCard)(
                  reader, SCARD_SHARE_SHARED, &card)) != KRO_OK) {
    std::fprintf(stderr, "kro-host: connect failed (0x%08X); is a card inserted?\n", status);
  } else {
    // The answer comes whole and is split here: with the module's split an
    // answer shorter than two bytes could not be told from one ending 00 00.
    std::string response;
    uint8_t sw1 = 0;
    uint8_t sw2 = 0;
    status = host->Slot<ecard::TransmitApduFn>(ecard::kSlotTransmitApdu)(
        reader, card, command, response, &sw1, &sw2, true, false);
    if (status == KRO_OK) {
      result = PrintAnswer(response);
    } else {
      std::fprintf(stderr, "kro-host: transmit failed (0x%08X)\n", status);
    }
    // Disconnects whether or not the transmit succeeded, leaving the card as it is, before the
    // module is released.
    host->Slot<ecard::DisconnectCardFn>(ecard::kSlotDisconnectCard)(card, SCARD_LEAVE_CARD);
  }
  host->Release();
  // Stays 1 on each failure path; only a transmitted answer with a status word gives 0.
  return result;
}

}  // namespace krohost
