// CkroPCSCTerminal: one watched reader. Its status thread waits for state
// changes of the reader and reports them to the module; its card operations
// run on the host's threads.
#pragma once

#include <PCSC/winscard.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"
#include "modules/terminal/terminal_contract.h"
#include "platform/threads/tkro_thread_method.h"

namespace ecard {

class CkroPCSCTerminal;

// Where a status thread reports (the module).
class CardStatusCallback {
 public:
  virtual ~CardStatusCallback() = default;
  // A state worth reporting: the new event state with the reader's ATR.
  virtual void OnCardStatus(CkroPCSCTerminal& terminal, uint32_t eventState, const uint8_t* atr,
                            uint32_t atrLength) = 0;
  // The reader went away (at most once per terminal is acted on).
  virtual void OnReaderGone(CkroPCSCTerminal& terminal) = 0;
};

class CkroPCSCTerminal : public TkroThreadMethod<CkroPCSCTerminal>,
                         public std::enable_shared_from_this<CkroPCSCTerminal> {
 public:
  // Answer buffers.
  static constexpr uint32_t kApduAnswerSize = 4096;
  static constexpr uint32_t kControlAnswerSize = 1026;
  // Waits of the status thread.
  static constexpr uint32_t kFirstWatchDelayMs = 2000;
  static constexpr uint32_t kStatusWaitMs = 500;
  static constexpr uint32_t kFailurePauseMs = 250;

  CkroPCSCTerminal(std::string readerName, SCARDCONTEXT context);
  ~CkroPCSCTerminal() override;

  void SetListener(CardStatusCallback* listener) { statusListener.store(listener); }
  const std::string& ReaderName() const { return readerName; }

  // Stops the status thread and waits for its end; the result of Stop.
  kroStatus StopAndWait();
  // Stops the status thread and then releases the reader's context. Only the
  // first call acts; the module calls it off the status thread.
  void Retire();
  // Marks the reader reported as gone; true for the first call only.
  bool MarkGone() { return !goneReported.exchange(true); }

  // Card operations.
  kroStatus Connect(uint32_t shareMode, SCARDHANDLE* card);
  kroStatus Reconnect(SCARDHANDLE card, uint32_t shareMode, uint32_t initialization);
  kroStatus Transmit(SCARDHANDLE card, const std::string& command, std::string& response,
                     uint8_t* sw1, uint8_t* sw2, bool hexCommand, bool splitStatus);
  kroStatus TransmitWithProtocol(SCARDHANDLE card, const std::string& protocolName,
                                 const std::string& commandBytes, std::string& response,
                                 uint8_t* sw1, uint8_t* sw2, bool splitStatus);
  kroStatus DiscoverFeatures(ReaderFeatureInfo* info);
  kroStatus ReadReaderInformation(SCARDHANDLE card, const std::string& protocolName,
                                  ReaderFeatureInfo* info);
  bool IsFeatureSupported(int32_t tag);
  kroStatus ExecuteSecureOperation(SCARDHANDLE card, const std::string& input,
                                   std::string& output, int32_t kind, uint8_t* sw1, uint8_t* sw2,
                                   int32_t reserved, bool splitStatus);

  // The status thread's body.
  unsigned WatchCardStatus();

 private:
  // Sleeps `ms` in short steps; false as soon as a stop was requested.
  bool PauseWhileRunning(uint32_t ms);
  // The control code of a feature the reader reported with a code other
  // than 0, or 0.
  uint32_t FeatureCode(uint8_t tag);
  // One control exchange into `answer`; the PC/SC result.
  LONG Exchange(SCARDHANDLE card, uint32_t code, const std::string& input, std::string* answer);
  const char* ProtocolName() const { return usesT0.load() != 0 ? "T0" : "T1"; }

  std::atomic<uint8_t> usesT0{0};
  SCARD_READERSTATE readerState;  // the status thread's only
  const std::string readerName;
  SCARDCONTEXT scardContext;      // guarded by terminalLock
  std::atomic<CardStatusCallback*> statusListener{nullptr};
  std::map<int32_t, uint32_t> features;  // guarded by terminalLock
  EventMutex terminalLock;
  std::atomic<bool> goneReported{false};
  std::atomic<bool> retired{false};
};

}  // namespace ecard
