#include "host/terminal_command.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/terminal_host.h"

namespace krohost {
namespace {

using std::chrono::milliseconds;

// Shared by the listeners, which run on the module's threads.
struct Session {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> readers;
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

void Listener(int32_t event, ecard::TerminalEventRecord record, void* cookie) {
  auto* session = static_cast<Session*>(cookie);
  std::lock_guard lock(session->mutex);
  const std::string name(record.readerName);
  if (event == ecard::TERMINAL_EVENT_READER_ADDED) session->readers.insert(name);
  if (event == ecard::TERMINAL_EVENT_READER_REMOVED) session->readers.erase(name);
  if (session->print) {
    if (record.atrLength > 0) {
      std::printf("%s: %s (ATR %s)\n", EventName(event), name.c_str(),
                  HexText(record.atr, record.atrLength).c_str());
    } else {
      std::printf("%s: %s\n", EventName(event), name.c_str());
    }
    std::fflush(stdout);
  }
  session->changed.notify_all();
}

// Takes "--module PATH" off the front of the arguments.
std::string ModulePath(int* argc, char*** argv) {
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
    std::fprintf(stderr, "kro-host: %s\n", error.c_str());
    return nullptr;
  }
  kroStatus status = host->Init(session);
  if (status != KRO_OK) {
    std::fprintf(stderr,
                 "kro-host: the terminal module's Init failed (0x%08X); is pcscd running?\n",
                 status);
    return nullptr;
  }
  host->AddReaderListener(&Listener);
  host->AddCardListener(&Listener);
  status = host->StartMonitoring();
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: monitoring did not start (0x%08X)\n", status);
    host->Release();
    return nullptr;
  }
  return host;
}

}  // namespace

int ReadersCommand(int argc, char** argv) {
  const std::string path = ModulePath(&argc, &argv);
  if (argc != 0) return 2;
  Session session;
  auto host = Start(path, &session);
  if (!host) return 1;
  // The module lists the readers every 1.75 s; one pass and a margin.
  std::vector<std::string> names;
  {
    std::unique_lock lock(session.mutex);
    session.changed.wait_for(lock, milliseconds(2500), [] { return false; });
    names.assign(session.readers.begin(), session.readers.end());
  }
  host->Release();
  if (names.empty()) std::printf("no readers\n");
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  return 0;
}

int WatchCommand(int argc, char** argv) {
  const std::string path = ModulePath(&argc, &argv);
  if (argc != 0) return 2;
  // The signals are taken by sigwait below, not by the module's threads.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  Session session;
  session.print = true;
  auto host = Start(path, &session);
  if (!host) return 1;
  std::fprintf(stderr, "kro-host: watching readers and cards; Ctrl-C ends\n");
  int signal = 0;
  sigwait(&signals, &signal);
  host->Release();
  return 0;
}

int ApduCommand(int argc, char** argv) {
  const std::string path = ModulePath(&argc, &argv);
  if (argc != 2) return 2;
  const std::string reader = argv[0];
  const std::string command = argv[1];
  Session session;
  auto host = Start(path, &session);
  if (!host) return 1;
  bool found = false;
  {
    std::unique_lock lock(session.mutex);
    found = session.changed.wait_for(lock, milliseconds(5000),
                                     [&] { return session.readers.count(reader) != 0; });
  }
  int result = 1;
  SCARDHANDLE card = 0;
  kroStatus status = KRO_E_NO_VALUE;
  if (!found) {
    std::fprintf(stderr, "kro-host: no reader \"%s\"\n", reader.c_str());
  } else if ((status = host->Slot<ecard::ConnectCardFn>(ecard::kSlotConnectCard)(
                  reader, SCARD_SHARE_SHARED, &card)) != KRO_OK) {
    std::fprintf(stderr, "kro-host: connect failed (0x%08X); is a card inserted?\n", status);
  } else {
    std::string response;
    uint8_t sw1 = 0;
    uint8_t sw2 = 0;
    status = host->Slot<ecard::TransmitApduFn>(ecard::kSlotTransmitApdu)(
        reader, card, command, response, &sw1, &sw2, true, true);
    if (status == KRO_OK) {
      std::printf("response %s\nsw %02X%02X\n", HexText(response.data(), response.size()).c_str(),
                  sw1, sw2);
      result = 0;
    } else {
      std::fprintf(stderr, "kro-host: transmit failed (0x%08X)\n", status);
    }
    host->Slot<ecard::DisconnectCardFn>(ecard::kSlotDisconnectCard)(card, SCARD_LEAVE_CARD);
  }
  host->Release();
  return result;
}

}  // namespace krohost
