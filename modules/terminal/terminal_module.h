// CkroPCSCTerminalModule: the module singleton. Its polling thread takes on
// every new reader, the readers' status threads report card and reader
// events, removal threads retire readers that went away, and Stop ends it all.
//
// Locks: `mapLock` guards `terminals` and is never held while a listener runs
// or while a thread is waited for; `listenerLock` guards the listener lists
// and is held around every listener call, so listeners run one at a time;
// `removalLock` guards the removal threads. A terminal's own lock comes after
// `mapLock`.
#pragma once

#include <PCSC/winscard.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"
#include "modules/terminal/pcsc_terminal.h"
#include "modules/terminal/terminal_contract.h"
#include "platform/threads/tkro_thread_method.h"

namespace ecard {

class CkroPCSCTerminalModule;

// One removal: retires one terminal on a thread of its own, since a status
// thread cannot stop itself.
class CkroRemovalTask : public TkroThreadMethod<CkroRemovalTask> {
 public:
  CkroRemovalTask(CkroPCSCTerminalModule* module, std::shared_ptr<CkroPCSCTerminal> terminal);
  unsigned RemovePendingTerminal();

 private:
  CkroPCSCTerminalModule* module;
  std::shared_ptr<CkroPCSCTerminal> pendingRemoval;
};

class CkroPCSCTerminalModule final : public CardStatusCallback {
 public:
  // Polling: seven 250 ms steps per pass.
  static constexpr uint32_t kPollStepMs = 250;
  static constexpr int kPollSteps = 7;

  explicit CkroPCSCTerminalModule(void* cookie);
  ~CkroPCSCTerminalModule() override;
  CkroPCSCTerminalModule(const CkroPCSCTerminalModule&) = delete;
  CkroPCSCTerminalModule& operator=(const CkroPCSCTerminalModule&) = delete;

  // Set once by InitTerminalModule.
  void TakeContext(SCARDCONTEXT context, void* hostObject);

  void AddReaderListener(TerminalListener listener);
  void AddCardListener(TerminalListener listener);

  // Reads the "ignore" list through the host's readFile.
  kroStatus ReadConfiguration();
  // Configuration, then the polling thread; a second start is refused with
  // KRO_E_NOT_INITIALISED before anything is read.
  kroStatus StartMonitoring();
  // Every reader gets its removal event, all threads end, all contexts are
  // released; afterwards no listener is called. Always KRO_OK.
  kroStatus Stop();

  // Operations by reader name: KRO_E_NO_VALUE for an unknown name.
  kroStatus Connect(const std::string& readerName, uint32_t shareMode, SCARDHANDLE* card);
  kroStatus Reconnect(const std::string& readerName, SCARDHANDLE card, uint32_t shareMode,
                      uint32_t initialization);
  kroStatus Transmit(const std::string& readerName, SCARDHANDLE card, const std::string& command,
                     std::string& response, uint8_t* sw1, uint8_t* sw2, bool hexCommand,
                     bool splitStatus);
  kroStatus SecureOperation(const std::string& readerName, SCARDHANDLE card,
                            const std::string& input, std::string& output, int32_t kind,
                            uint8_t* sw1, uint8_t* sw2, int32_t reserved, bool splitStatus);
  kroStatus GetFeatures(const std::string& readerName, ReaderFeatureInfo* info);

  // CardStatusCallback, on status threads.
  void OnCardStatus(CkroPCSCTerminal& terminal, uint32_t eventState, const uint8_t* atr,
                    uint32_t atrLength) override;
  void OnReaderGone(CkroPCSCTerminal& terminal) override;

  // Thread bodies.
  unsigned PollReaders();
  // Takes a terminal out of `terminals` (when it is still the one listed
  // under its name), stops its thread and releases its context.
  kroStatus RemoveTerminal(const std::shared_ptr<CkroPCSCTerminal>& terminal);

 private:
  std::shared_ptr<CkroPCSCTerminal> FindTerminal(const std::string& readerName);
  std::shared_ptr<CkroPCSCTerminal> CreateTerminal(const std::string& readerName);
  // One pass over the reader list.
  void PollOnce();
  // The daemon was lost: a new context, and every reader counts as gone.
  void RecoverLostService();
  // Reports a reader as gone (once per terminal) and queues its removal.
  kroStatus NotifyReaderRemoved(const std::shared_ptr<CkroPCSCTerminal>& terminal);
  void QueueRemoval(const std::shared_ptr<CkroPCSCTerminal>& terminal);
  void JoinRemovals();
  void CallReaderListeners(int32_t event, const std::string& readerName);
  bool IsIgnored(const std::string& readerName) const;

  std::vector<std::shared_ptr<TerminalListener>> readerListeners;
  std::vector<std::shared_ptr<TerminalListener>> cardListeners;
  SCARDCONTEXT scardContext = 0;  // the polling thread's while it runs
  EventMutex listenerLock;
  EventMutex mapLock;
  void* const cookie;
  TkroThreadMethod<CkroPCSCTerminalModule> pollingThread;
  std::map<std::string, std::shared_ptr<CkroPCSCTerminal>> terminals;
  std::vector<std::string> ignoreList;
  EventMutex removalLock;
  std::vector<std::unique_ptr<CkroRemovalTask>> removalThreads;
  std::vector<std::shared_ptr<CkroPCSCTerminal>> unremoved;  // under removalLock
  void* host = nullptr;
  std::atomic<bool> monitoringStarted{false};
  std::atomic<bool> stopped{false};
};

// The singleton (NULL while none exists). Not locked: the host creates and
// deletes it while nothing else runs.
CkroPCSCTerminalModule* TerminalModule();
// KRO_OK, or KRO_E_NOT_INITIALISED when one exists.
kroStatus CreateTerminalModule(void* cookie);
// KRO_OK, or KRO_E_NOT_INITIALISED without one.
kroStatus DestroyTerminalModule();

// PC/SC results that mean the daemon is gone or the context is dead.
bool IsServiceLost(LONG result);

}  // namespace ecard
