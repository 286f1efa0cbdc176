/*
 * Runs the PC/SC side of the terminal module. A single heap-allocated module, reached through
 * TerminalModule, polls the reader list on its own thread. For each new reader that is not
 * ignored, it creates and starts a CkroPCSCTerminal with its own context, and it passes card and
 * reader events to the registered listeners. Readers that go away, or every reader when the PC/SC
 * service is lost, are marked gone, announced, and handed to a removal task that erases and
 * retires them off the status thread. Stop, also run by the destructor, ends polling first, then
 * retires every terminal, joins the removal tasks and drops the listeners.
 */
#include "modules/terminal/terminal_module.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "kernel/contract/host_service_table.h"
#include "modules/terminal/pcsc_api.h"
#include "modules/terminal/terminal_rules.h"
#include "platform/ini/ini_file.h"
#include "platform/threads/thread_registry.h"

namespace ecard {

namespace {

// Set and cleared only by CreateTerminalModule and DestroyTerminalModule, so at most one module
// exists at a time.
CkroPCSCTerminalModule* g_module = nullptr;

}  // namespace

// Any of these three results sends PollOnce into RecoverLostService, which builds a new context
// and treats every known reader as gone.
bool IsServiceLost(LONG result) {
  return result == SCARD_E_NO_SERVICE || result == SCARD_E_SERVICE_STOPPED ||
         result == SCARD_E_INVALID_HANDLE;
}

CkroPCSCTerminalModule* TerminalModule() { return g_module; }

kroStatus CreateTerminalModule(void* cookie) {
  // A second create is refused rather than replacing the module, so the existing module and its
  // threads are left untouched.
  if (g_module != nullptr) return KRO_E_NOT_INITIALISED;
  g_module = new CkroPCSCTerminalModule(cookie);
  return KRO_OK;
}

kroStatus DestroyTerminalModule() {
  if (g_module == nullptr) return KRO_E_NOT_INITIALISED;
  delete g_module;
  g_module = nullptr;
  return KRO_OK;
}

CkroRemovalTask::CkroRemovalTask(CkroPCSCTerminalModule* owner,
                                 std::shared_ptr<CkroPCSCTerminal> terminal)
    : module(owner), pendingRemoval(std::move(terminal)) {
  // Binds the thread base to this task so that Start runs RemovePendingTerminal on the new thread;
  // both fields must be set before Start.
  target = this;
  runMember = &CkroRemovalTask::RemovePendingTerminal;
}

unsigned CkroRemovalTask::RemovePendingTerminal() {
  (void)module->RemoveTerminal(pendingRemoval);
  return KRO_OK;
}

// The polling thread is only bound here; it is started by StartMonitoring.
CkroPCSCTerminalModule::CkroPCSCTerminalModule(void* hostCookie) : cookie(hostCookie) {
  EventMutexInit(&listenerLock, 1);
  EventMutexInit(&mapLock, 1);
  EventMutexInit(&removalLock, 1);
  pollingThread.target = this;
  pollingThread.runMember = &CkroPCSCTerminalModule::PollReaders;
}

CkroPCSCTerminalModule::~CkroPCSCTerminalModule() {
  // Stop returns at once when it already ran (for example from ReleaseTerminalModule), and the
  // locks are destroyed only after it has ended the threads that use them.
  Stop();
  EventMutexDestroy(&removalLock);
  EventMutexDestroy(&mapLock);
  EventMutexDestroy(&listenerLock);
}

void CkroPCSCTerminalModule::TakeContext(SCARDCONTEXT context, void* hostObject) {
  // Only the first nonzero context is kept, so a later call cannot swap out a context the polling
  // thread may be using; the host object is replaced on every call.
  if (scardContext == 0 && context != 0) scardContext = context;
  host = hostObject;
}

void CkroPCSCTerminalModule::AddReaderListener(TerminalListener listener) {
  EventMutexGuard guard(&listenerLock);
  // Listeners are appended without a duplicate check, so a listener added twice is called twice
  // per event.
  readerListeners.push_back(std::make_shared<TerminalListener>(listener));
}

void CkroPCSCTerminalModule::AddCardListener(TerminalListener listener) {
  EventMutexGuard guard(&listenerLock);
  cardListeners.push_back(std::make_shared<TerminalListener>(listener));
}

kroStatus CkroPCSCTerminalModule::ReadConfiguration() {
  if (host == nullptr) return KRO_E_UNAVAILABLE;
  // The host object's first word points to its HostServiceTable.
  const auto* table = *static_cast<const kroServices::HostServiceTable* const*>(host);
  if (table == nullptr) return KRO_E_NOT_INITIALISED;
  const kroServices::ReadFileFn readFile = kroServices::ReadFileOf(*table);
  if (readFile == nullptr) return KRO_E_NOT_INITIALISED;

  std::vector<char> bytes;
  // A failed read counts as no file, whatever the host left in the vector.
  if (readFile(kTerminalConfigFile, &bytes) != KRO_OK) bytes.clear();
  // A missing, unreadable or empty file is not an error: the ignore list stays as it is and
  // monitoring can start.
  if (bytes.empty()) return KRO_OK;

  IniFile ini;
  // Oversized or unparsable text gives KRO_E_FAILED, which StartMonitoring turns into
  // KRO_E_BAD_FORMAT.
  if (bytes.size() > IniFile::kMaxTextLength ||
      ini.ParseBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false) != KRO_OK) {
    return KRO_E_FAILED;
  }
  std::list<std::string> sections;
  kroStatus status = ListSectionNames(ini, &sections);
  // Each section named exactly "ignore" adds its key names; values are not read. The result is the
  // status of the last GetKeys call, or of ListSectionNames when there is no ignore section.
  for (const std::string& section : sections) {
    if (section != "ignore") continue;
    std::list<std::string> keys;
    status = ini.GetKeys("ignore", &keys, nullptr, 0);
    for (const std::string& key : keys) ignoreList.push_back(key);
  }
  return status;
}

kroStatus CkroPCSCTerminalModule::StartMonitoring() {
  // Refused before the configuration is read, because ReadConfiguration appends to ignoreList and
  // would add the same names again.
  if (monitoringStarted.load() || stopped.load()) return KRO_E_NOT_INITIALISED;
  if (ReadConfiguration() != KRO_OK) return KRO_E_BAD_FORMAT;
  const kroStatus status = pollingThread.Start();
  // Set only when the thread really started, so a failed start can be tried again.
  if (status == KRO_OK) monitoringStarted.store(true);
  return status;
}

bool CkroPCSCTerminalModule::IsIgnored(const std::string& readerName) const {
  // Linear, exact and case-sensitive comparison with the configured names.
  return std::find(ignoreList.begin(), ignoreList.end(), readerName) != ignoreList.end();
}

void CkroPCSCTerminalModule::CallReaderListeners(int32_t event, const std::string& readerName) {
  // Reader events carry no ATR; the record is built before the lock is taken, so the lock covers
  // only the listener calls.
  const TerminalEventRecord record = MakeEventRecord(readerName, nullptr, 0);
  EventMutexGuard guard(&listenerLock);
  for (const auto& listener : readerListeners) (*listener)(event, record, cookie);
}

unsigned CkroPCSCTerminalModule::PollReaders() {
  while (pollingThread.IsRunning()) {
    // Each pass waits kPollSteps × kPollStepMs = 7 × 250 = 1750 ms in short steps and checks
    // between them, so Stop waits at most about one step. The first scan comes about 1.75 s after
    // the start.
    for (int step = 0; step < kPollSteps; ++step) {
      SleepMs(kPollStepMs);
      if (!pollingThread.IsRunning()) return KRO_OK;
    }
    PollOnce();
  }
  return KRO_OK;
}

void CkroPCSCTerminalModule::PollOnce() {
  // The polling context is created here when none was kept or a recovery failed; on failure this
  // pass is skipped and the next pass tries again.
  if (scardContext == 0 && PcscEstablishContext(SCARD_SCOPE_USER, &scardContext) !=
                               SCARD_S_SUCCESS) {
    scardContext = 0;
    return;
  }
  DWORD size = 0;
  // With a null buffer, this first call only reports the size the reader multi-string needs.
  LONG rv = PcscListReaders(scardContext, nullptr, nullptr, &size);
  if (IsServiceLost(rv)) {
    RecoverLostService();
    return;
  }
  // No readers or any other failure ends the pass quietly; known readers are not removed here,
  // only through OnReaderGone, RecoverLostService or Stop.
  if (rv != SCARD_S_SUCCESS || size == 0) return;
  std::vector<char> names(size, '\0');
  DWORD length = size;
  // The list can change between the two calls, so the length reported now is clamped to the buffer
  // size before splitting.
  rv = PcscListReaders(scardContext, nullptr, names.data(), &length);
  if (IsServiceLost(rv)) {
    RecoverLostService();
    return;
  }
  if (rv != SCARD_S_SUCCESS) return;
  length = std::min(length, size);
  for (const std::string& name : SplitReaderList(names.data(), length)) {
    // Ignored and already listed names are skipped, so each reader name has at most one terminal
    // in the map.
    if (IsIgnored(name) || FindTerminal(name)) continue;
    // CreateTerminal lists the terminal before READER_ADDED is sent, so a listener can already
    // Connect by name; a failed context leaves the reader for the next pass.
    std::shared_ptr<CkroPCSCTerminal> terminal = CreateTerminal(name);
    if (!terminal) continue;
    // The status thread is started after READER_ADDED, so this reader's card events follow its
    // added event.
    CallReaderListeners(TERMINAL_EVENT_READER_ADDED, name);
    (void)terminal->Start();
  }
}

void CkroPCSCTerminalModule::RecoverLostService() {
  // The dead context is released and replaced at once; if the new one fails, scardContext stays 0
  // and PollOnce retries.
  PcscReleaseContext(scardContext);
  scardContext = 0;
  if (PcscEstablishContext(SCARD_SCOPE_USER, &scardContext) != SCARD_S_SUCCESS) scardContext = 0;
  std::map<std::string, std::shared_ptr<CkroPCSCTerminal>> lost;
  {
    EventMutexGuard guard(&mapLock);
    // The map is swapped out under mapLock, so it is empty before any listener runs and
    // NotifyReaderRemoved runs without mapLock.
    lost.swap(terminals);
  }
  // Each lost terminal is announced and queued for removal; its task then finds no map entry but
  // still retires it. A reader that is still attached comes back as a new terminal on a later
  // pass.
  for (auto& entry : lost) NotifyReaderRemoved(entry.second);
}

std::shared_ptr<CkroPCSCTerminal> CkroPCSCTerminalModule::FindTerminal(
    const std::string& readerName) {
  EventMutexGuard guard(&mapLock);
  const auto it = terminals.find(readerName);
  // Returns a shared copy, so the terminal stays alive for the caller even if it is erased from
  // the map meanwhile.
  return it == terminals.end() ? nullptr : it->second;
}

std::shared_ptr<CkroPCSCTerminal> CkroPCSCTerminalModule::CreateTerminal(
    const std::string& readerName) {
  // Each terminal gets a PC/SC context of its own, separate from the polling context.
  SCARDCONTEXT context = 0;
  if (PcscEstablishContext(SCARD_SCOPE_USER, &context) != SCARD_S_SUCCESS) return nullptr;
  auto terminal = std::make_shared<CkroPCSCTerminal>(readerName, context);
  terminal->SetListener(this);
  EventMutexGuard guard(&mapLock);
  // Any entry under the same name is replaced; PollOnce calls this only for names FindTerminal did
  // not find.
  terminals[readerName] = terminal;
  return terminal;
}

void CkroPCSCTerminalModule::OnCardStatus(CkroPCSCTerminal& terminal, uint32_t eventState,
                                          const uint8_t* atr, uint32_t atrLength) {
  // Only states with PRESENT or EMPTY produce an event, and PRESENT wins when both are set.
  // Example: PRESENT|INUSE gives CARD_INSERTED, EMPTY gives CARD_REMOVED, and UNAVAILABLE alone
  // gives nothing.
  if ((eventState & (SCARD_STATE_PRESENT | SCARD_STATE_EMPTY)) == 0) return;
  const int32_t event = (eventState & SCARD_STATE_PRESENT) != 0 ? TERMINAL_EVENT_CARD_INSERTED
                                                                 : TERMINAL_EVENT_CARD_REMOVED;
  // The ATR is copied into the record, so listeners do not depend on the caller's buffer.
  const TerminalEventRecord record = MakeEventRecord(terminal.ReaderName(), atr, atrLength);
  EventMutexGuard guard(&listenerLock);
  for (const auto& listener : cardListeners) (*listener)(event, record, cookie);
}

void CkroPCSCTerminalModule::OnReaderGone(CkroPCSCTerminal& terminal) {
  // The status thread passes only a reference; weak_from_this recovers an owner that keeps the
  // terminal alive through its removal. With no owner left, nothing is reported.
  std::shared_ptr<CkroPCSCTerminal> self = terminal.weak_from_this().lock();
  if (self) NotifyReaderRemoved(self);
}

kroStatus CkroPCSCTerminalModule::NotifyReaderRemoved(
    const std::shared_ptr<CkroPCSCTerminal>& terminal) {
  try {
    // MarkGone lets one caller through per terminal, so a reader reported by both its status
    // thread and RecoverLostService or Stop gets one READER_REMOVED event and one removal.
    if (!terminal->MarkGone()) return KRO_OK;
    // The removal is queued before the event, so the terminal is already being retired, or is held
    // in `unremoved`, when listeners hear of it.
    QueueRemoval(terminal);
    CallReaderListeners(TERMINAL_EVENT_READER_REMOVED, terminal->ReaderName());
    return KRO_OK;
  } catch (...) {
    return KRO_E_FAILED;
  }
}

void CkroPCSCTerminalModule::QueueRemoval(const std::shared_ptr<CkroPCSCTerminal>& terminal) {
  EventMutexGuard guard(&removalLock);
  // Removals that have ended are joined here, so the list stays short.
  std::erase_if(removalThreads, [](const std::unique_ptr<CkroRemovalTask>& task) {
    return !task->IsAlive();
  });
  // The task holds its own shared copy of the terminal, so the terminal lives until the task has
  // retired it.
  auto task = std::make_unique<CkroRemovalTask>(this, terminal);
  if (task->Start() == KRO_OK) {
    removalThreads.push_back(std::move(task));
  } else {
    // No thread could be started: Stop retires the terminal.
    unremoved.push_back(terminal);
  }
}

void CkroPCSCTerminalModule::JoinRemovals() {
  for (;;) {
    // Repeats until a swap finds no tasks. Tasks are stopped without removalLock held, so
    // QueueRemoval calls made meanwhile are not blocked, and the tasks they add are picked up by
    // the next round.
    std::vector<std::unique_ptr<CkroRemovalTask>> pending;
    {
      EventMutexGuard guard(&removalLock);
      pending.swap(removalThreads);
    }
    if (pending.empty()) return;
    for (auto& task : pending) task->Stop();
  }
}

kroStatus CkroPCSCTerminalModule::RemoveTerminal(
    const std::shared_ptr<CkroPCSCTerminal>& terminal) {
  bool listed = false;
  {
    EventMutexGuard guard(&mapLock);
    const auto it = terminals.find(terminal->ReaderName());
    // Erased only when the map still holds this very terminal: after a recovery, a newer terminal
    // may be listed under the same name and must survive the old one's task.
    if (it != terminals.end() && it->second == terminal) {
      terminals.erase(it);
      listed = true;
    }
  }
  // Retired after mapLock is released, because retiring waits for the status thread and mapLock is
  // never held while a thread is waited for.
  terminal->Retire();
  return listed ? KRO_OK : KRO_E_NO_VALUE;
}

kroStatus CkroPCSCTerminalModule::Stop() {
  // The exchange makes the body run once; any later call returns KRO_OK at once.
  if (stopped.exchange(true)) return KRO_OK;
  // The polling thread first, so no reader is taken on while the others end.
  pollingThread.Stop();
  while (pollingThread.IsAlive()) SleepMs(100);

  // Terminals are swapped out under mapLock and retired without it; each one not already marked
  // gone gets its READER_REMOVED here, named by its map key.
  std::map<std::string, std::shared_ptr<CkroPCSCTerminal>> remaining;
  {
    EventMutexGuard guard(&mapLock);
    remaining.swap(terminals);
  }
  for (auto& [name, terminal] : remaining) {
    if (terminal->MarkGone()) CallReaderListeners(TERMINAL_EVENT_READER_REMOVED, name);
    terminal->Retire();
  }
  // Terminals whose removal thread could not start are retired only after every removal task has
  // been joined.
  JoinRemovals();
  for (auto& terminal : unremoved) terminal->Retire();
  unremoved.clear();
  {
    // The lists are cleared under listenerLock, so a listener call in progress finishes first and
    // no listener runs after Stop returns.
    EventMutexGuard guard(&listenerLock);
    readerListeners.clear();
    cardListeners.clear();
  }
  // The polling context is released last, once the polling thread, its user, has ended.
  if (scardContext != 0) PcscReleaseContext(scardContext);
  scardContext = 0;
  return KRO_OK;
}

kroStatus CkroPCSCTerminalModule::Connect(const std::string& readerName, uint32_t shareMode,
                                          SCARDHANDLE* card) {
  // Works on a shared copy outside mapLock, unlike the operations below, which keep mapLock held
  // through the whole terminal call.
  std::shared_ptr<CkroPCSCTerminal> terminal = FindTerminal(readerName);
  if (!terminal) return KRO_E_NO_VALUE;
  return terminal->Connect(shareMode, card);
}

kroStatus CkroPCSCTerminalModule::Reconnect(const std::string& readerName, SCARDHANDLE card,
                                            uint32_t shareMode, uint32_t initialization) {
  // Holding mapLock through the call keeps the terminal in the map while it runs; RemoveTerminal,
  // RecoverLostService and Stop wait for it.
  EventMutexGuard guard(&mapLock);
  const auto it = terminals.find(readerName);
  if (it == terminals.end()) return KRO_E_NO_VALUE;
  return it->second->Reconnect(card, shareMode, initialization);
}

kroStatus CkroPCSCTerminalModule::Transmit(const std::string& readerName, SCARDHANDLE card,
                                           const std::string& command, std::string& response,
                                           uint8_t* sw1, uint8_t* sw2, bool hexCommand,
                                           bool splitStatus) {
  // Same lookup-and-hold pattern as Reconnect; the answer and status-word handling happen inside
  // the terminal.
  EventMutexGuard guard(&mapLock);
  const auto it = terminals.find(readerName);
  if (it == terminals.end()) return KRO_E_NO_VALUE;
  return it->second->Transmit(card, command, response, sw1, sw2, hexCommand, splitStatus);
}

kroStatus CkroPCSCTerminalModule::SecureOperation(const std::string& readerName,
                                                  SCARDHANDLE card, const std::string& input,
                                                  std::string& output, int32_t kind,
                                                  uint8_t* sw1, uint8_t* sw2, int32_t reserved,
                                                  bool splitStatus) {
  EventMutexGuard guard(&mapLock);
  const auto it = terminals.find(readerName);
  if (it == terminals.end()) return KRO_E_NO_VALUE;
  return it->second->ExecuteSecureOperation(card, input, output, kind, sw1, sw2, reserved,
                                            splitStatus);
}

kroStatus CkroPCSCTerminalModule::GetFeatures(const std::string& readerName,
                                              ReaderFeatureInfo* info) {
  EventMutexGuard guard(&mapLock);
  const auto it = terminals.find(readerName);
  if (it == terminals.end()) return KRO_E_NO_VALUE;
  return it->second->DiscoverFeatures(info);
}

}  // namespace ecard
