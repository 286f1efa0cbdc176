/*
 * Runs one reader on two paths. A status thread (WatchCardStatus) opens its own PC/SC context,
 * waits for state changes and passes them to the listener. Card operations run on the callers'
 * threads with scardContext under terminalLock. Connect stores the negotiated protocol in usesT0,
 * which Reconnect and Transmit read back. DiscoverFeatures fills the features map that
 * ExecuteSecureOperation later reads through FeatureCode. Retire stops the thread before it
 * releases scardContext, and the destructor releases the context only when Retire never ran.
 */
#include "modules/terminal/pcsc_terminal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "modules/terminal/pcsc_api.h"
#include "modules/terminal/terminal_rules.h"
#include "platform/text/string_convert.h"
#include "platform/threads/thread_registry.h"

namespace ecard {

// Setting target and runMember hands WatchCardStatus to the thread part as its body.
CkroPCSCTerminal::CkroPCSCTerminal(std::string name, SCARDCONTEXT context)
    : readerName(std::move(name)), scardContext(context) {
  target = this;
  runMember = &CkroPCSCTerminal::WatchCardStatus;
  std::memset(&readerState, 0, sizeof(readerState));
  // szReader points into readerName's buffer, and readerName is const, so the pointer stays valid
  // for the object's whole life.
  readerState.szReader = readerName.c_str();
  readerState.pvUserData = nullptr;
  // With UNAWARE, the first GetStatusChange returns at once with the reader's current state
  // instead of waiting for a change.
  readerState.dwCurrentState = SCARD_STATE_UNAWARE;
  readerState.dwEventState = SCARD_STATE_UNKNOWN;
  EventMutexInit(&terminalLock, 1);
}

CkroPCSCTerminal::~CkroPCSCTerminal() {
  // The thread part stops a thread that still runs; the context is released
  // here only when nobody retired the terminal.
  StopQuietly();
  if (!retired.load() && scardContext != 0) PcscReleaseContext(scardContext);
  EventMutexDestroy(&terminalLock);
}

// It waits only when Stop returned KRO_OK, polling IsAlive every 100 ms; after any other result it
// returns at once.
kroStatus CkroPCSCTerminal::StopAndWait() {
  const kroStatus status = Stop();
  if (status == KRO_OK) {
    while (IsAlive()) SleepMs(100);
  }
  return status;
}

void CkroPCSCTerminal::Retire() {
  // Only the first call gets past the exchange; a second concurrent call returns at once, even
  // while the first is still stopping the thread.
  if (retired.exchange(true)) return;
  // The thread is stopped before the lock is taken. The context is then released under the lock,
  // and scardContext becomes 0 so later calls fail: Connect with KRO_E_DECODE, DiscoverFeatures
  // with KRO_E_UNAVAILABLE.
  StopAndWait();
  EventMutexGuard guard(&terminalLock);
  if (scardContext != 0) PcscReleaseContext(scardContext);
  scardContext = 0;
}

// For example, ms = 120 sleeps 50, 50 and then 20, checking IsRunning before each step and once at
// the end; ms = 0 only checks IsRunning.
bool CkroPCSCTerminal::PauseWhileRunning(uint32_t ms) {
  constexpr uint32_t kStep = 50;
  for (uint32_t waited = 0; waited < ms; waited += kStep) {
    if (!IsRunning()) return false;
    SleepMs(std::min(kStep, ms - waited));
  }
  return IsRunning();
}

unsigned CkroPCSCTerminal::WatchCardStatus() {
  // If a stop comes during the first delay, the thread ends with KRO_OK and never opens a context.
  if (!PauseWhileRunning(kFirstWatchDelayMs)) return KRO_OK;
  SCARDCONTEXT context = 0;
  // The thread keeps its own context, separate from scardContext, and releases it after the loop.
  if (PcscEstablishContext(SCARD_SCOPE_USER, &context) != SCARD_S_SUCCESS) return KRO_E_FAILED;
  while (IsRunning()) {
    const LONG rv = PcscGetStatusChange(context, kStatusWaitMs, &readerState, 1);
    // A timeout means nothing changed within kStatusWaitMs; the loop goes back to check IsRunning.
    if (rv == SCARD_E_TIMEOUT) continue;
    CardStatusCallback* listener = statusListener.load();
    if (rv == SCARD_E_UNKNOWN_READER) {
      if (listener != nullptr) listener->OnReaderGone(*this);
      break;
    }
    if (rv != SCARD_S_SUCCESS) {
      // A lost daemon or a reader in trouble: no spinning.
      PauseWhileRunning(kFailurePauseMs);
      continue;
    }
    const auto newState = static_cast<uint32_t>(readerState.dwEventState);
    const auto currentState = static_cast<uint32_t>(readerState.dwCurrentState);
    // ShouldReportState compares the new state with the old one before dwCurrentState is advanced.
    // After that, the next wait looks for a change from this state.
    const bool report = ShouldReportState(newState, currentState);
    readerState.dwCurrentState = readerState.dwEventState;
    // Without a listener the state still advances, but nothing is reported and the reader-gone
    // check is skipped as well.
    if (listener == nullptr) continue;
    if (report) {
      // The ATR length is clamped to rgbAtr so the listener never reads past the array.
      const auto atrLength = static_cast<uint32_t>(
          std::min<DWORD>(readerState.cbAtr, sizeof(readerState.rgbAtr)));
      listener->OnCardStatus(*this, newState, readerState.rgbAtr, atrLength);
    }
    if (IsReaderGoneState(newState)) {
      listener->OnReaderGone(*this);
      break;
    }
  }
  PcscReleaseContext(context);
  return KRO_OK;
}

kroStatus CkroPCSCTerminal::Connect(uint32_t shareMode, SCARDHANDLE* card) {
  // The handle is zeroed first, so every failure leaves *card at 0.
  if (card == nullptr) return KRO_E_INVALID_ARG;
  *card = 0;
  EventMutexGuard guard(&terminalLock);
  if (scardContext == 0) return KRO_E_DECODE;
  // T1 is tried before T0. A sharing violation ends the loop at once without trying T0, while any
  // other error moves on to the next protocol.
  for (const DWORD protocol : {DWORD{SCARD_PROTOCOL_T1}, DWORD{SCARD_PROTOCOL_T0}}) {
    SCARDHANDLE handle = 0;
    DWORD active = 0;
    const LONG rv = PcscConnect(scardContext, readerName.c_str(), shareMode, protocol, &handle,
                                &active);
    if (rv == SCARD_E_SHARING_VIOLATION) return KRO_E_SHARING_VIOLATION;
    if (rv != SCARD_S_SUCCESS) continue;
    if (active == protocol) {
      usesT0.store(protocol == SCARD_PROTOCOL_T0 ? 1 : 0);
      *card = handle;
      return KRO_OK;
    }
    // Connected with a protocol nobody asked for: not kept.
    PcscDisconnect(handle, SCARD_LEAVE_CARD);
  }
  return KRO_E_DECODE;
}

kroStatus CkroPCSCTerminal::Reconnect(SCARDHANDLE card, uint32_t shareMode,
                                      uint32_t initialization) {
  EventMutexGuard guard(&terminalLock);
  // It asks for the protocol of the last successful Connect, or T1 if Connect never succeeded. A
  // success with a different protocol gives KRO_E_DECODE, and the handle stays connected.
  const DWORD protocol = usesT0.load() != 0 ? SCARD_PROTOCOL_T0 : SCARD_PROTOCOL_T1;
  DWORD active = 0;
  const LONG rv = PcscReconnect(card, shareMode, protocol, initialization, &active);
  if (rv == SCARD_S_SUCCESS && active == protocol) return KRO_OK;
  if (rv == SCARD_E_SHARING_VIOLATION) return KRO_E_SHARING_VIOLATION;
  return KRO_E_DECODE;
}

kroStatus CkroPCSCTerminal::Transmit(SCARDHANDLE card, const std::string& command,
                                     std::string& response, uint8_t* sw1, uint8_t* sw2,
                                     bool hexCommand, bool splitStatus) {
  std::string bytes;
  if (hexCommand) {
    const kroStatus converted = HexStringToBytes(command, &bytes);
    if (converted != KRO_OK) return converted;
  } else {
    bytes = command;
  }
  // pcscd answers a transmit to a card pulled out meanwhile with success and
  // no bytes; a card present answers at least its status word, so an answer
  // of no bytes at all is a failure.
  const kroStatus status =
      TransmitWithProtocol(card, ProtocolName(), bytes, response, nullptr, nullptr, false);
  // TransmitWithProtocol gets null status pointers and splitStatus false, so the status word is
  // split only once, after the empty-answer check.
  if (status != KRO_OK) return status;
  if (response.empty()) return KRO_E_FAILED;
  SplitStatusWord(&response, sw1, sw2, splitStatus);
  return KRO_OK;
}

kroStatus CkroPCSCTerminal::TransmitWithProtocol(SCARDHANDLE card,
                                                 const std::string& protocolName,
                                                 const std::string& commandBytes,
                                                 std::string& response, uint8_t* sw1,
                                                 uint8_t* sw2, bool splitStatus) {
  std::vector<uint8_t> answer(kApduAnswerSize, 0);
  DWORD answerLength = kApduAnswerSize;
  const SCARD_IO_REQUEST* pci = nullptr;
  // Any other name leaves pci null, and the null is passed to PcscTransmit as it is.
  if (protocolName == "T0") {
    pci = PcscT0Pci();
  } else if (protocolName == "T1") {
    pci = PcscT1Pci();
  } else if (protocolName == "Raw") {
    pci = PcscRawPci();
  }
  const LONG rv =
      PcscTransmit(card, pci, reinterpret_cast<const uint8_t*>(commandBytes.data()),
                   static_cast<DWORD>(commandBytes.size()), nullptr, answer.data(), &answerLength);
  // Only a card reset is reported on its own; every other PC/SC error becomes KRO_E_FAILED.
  if (rv == SCARD_W_RESET_CARD) return KRO_E_CARD_RESET;
  if (rv != SCARD_S_SUCCESS) return KRO_E_FAILED;
  // The length is clamped to the buffer before the copy.
  answerLength = std::min<DWORD>(answerLength, kApduAnswerSize);
  response.assign(reinterpret_cast<const char*>(answer.data()), answerLength);
  SplitStatusWord(&response, sw1, sw2, splitStatus);
  return KRO_OK;
}

kroStatus CkroPCSCTerminal::DiscoverFeatures(ReaderFeatureInfo* info) {
  EventMutexGuard guard(&terminalLock);
  if (scardContext == 0 || readerName.empty()) return KRO_E_UNAVAILABLE;
  if (info == nullptr) return KRO_E_INVALID_ARG;

  // A nonzero cardHandle from the caller is used as it is. Otherwise kAttempts is tried in order,
  // and the name of the first attempt that connects becomes protocolName.
  SCARDHANDLE card = info->cardHandle;
  std::string protocolName = ProtocolName();
  bool ownConnection = false;
  if (card == 0) {
    struct Attempt {
      DWORD shareMode;
      DWORD protocols;
      const char* name;
    };
    static constexpr Attempt kAttempts[] = {
        {SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1, "T1"},
        {SCARD_SHARE_DIRECT, SCARD_PROTOCOL_T1, "T1"},
        {SCARD_SHARE_DIRECT, SCARD_PROTOCOL_T0, "T0"},
        {SCARD_SHARE_DIRECT, SCARD_PROTOCOL_RAW, "Raw"},
        {SCARD_SHARE_DIRECT, 0, "Undefined"},
    };
    LONG last = SCARD_S_SUCCESS;
    for (const Attempt& attempt : kAttempts) {
      SCARDHANDLE handle = 0;
      DWORD active = 0;
      last = PcscConnect(scardContext, readerName.c_str(), attempt.shareMode, attempt.protocols,
                         &handle, &active);
      if (last == SCARD_S_SUCCESS) {
        card = handle;
        protocolName = attempt.name;
        ownConnection = true;
        break;
      }
    }
    if (!ownConnection) {
      // Only the result of the last attempt decides here, so KRO_E_READER_BUSY comes back only
      // when the final direct, protocol-less attempt hit a sharing violation.
      return last == SCARD_E_SHARING_VIOLATION ? KRO_E_READER_BUSY : KRO_E_DECODE;
    }
  }
  // Only a connection opened here is closed; a handle passed in by the caller stays open on every
  // path.
  const auto closeOwn = [&] {
    if (ownConnection) PcscDisconnect(card, SCARD_LEAVE_CARD);
  };

  (void)ReadReaderInformation(card, protocolName, info);

  // The result of ReadReaderInformation is ignored, so its strings may be filled only in part. The
  // feature list is still requested with GET_FEATURE_REQUEST.
  std::vector<uint8_t> answer(kControlAnswerSize, 0);
  uint32_t returned = 0;
  if (PcscControl(card, kGetFeatureRequestCode, nullptr, 0, answer.data(), kControlAnswerSize,
                  &returned) != SCARD_S_SUCCESS) {
    closeOwn();
    return KRO_E_FAILED;
  }
  std::vector<FeatureEntry> entries;
  if (ParseFeatureList(answer.data(), returned, &entries) != KRO_OK) {
    closeOwn();
    return KRO_E_BAD_REQUEST;
  }
  // The features map is never cleared: tags in the new list are overwritten and earlier tags stay.
  // A flag is set only where FeatureFlag gives a field for the tag.
  closeOwn();
  for (const auto& [tag, code] : entries) {
    features[tag] = code;
    if (uint8_t* flag = FeatureFlag(info, tag)) *flag = code != 0 ? 1 : 0;
  }
  return KRO_OK;
}

kroStatus CkroPCSCTerminal::ReadReaderInformation(SCARDHANDLE card,
                                                  const std::string& protocolName,
                                                  ReaderFeatureInfo* info) {
  if (card == 0 || info == nullptr || protocolName.empty()) return KRO_E_INVALID_ARG;
  std::string* const targets[] = {&info->vendorName, &info->productName, &info->firmwareVersion,
                                  &info->driverVersion};
  static constexpr uint8_t kItems[] = {0x01, 0x03, 0x06, 0x07};
  for (std::string* t : targets) t->clear();
  for (size_t i = 0; i < 4; ++i) {
    // The four commands differ only in their fourth byte; for example, i = 2 sends item 0x06 and
    // fills firmwareVersion. The first failure returns at once and leaves the later strings
    // cleared.
    const char command[] = {'\xFF', '\x9A', '\x01', static_cast<char>(kItems[i]), '\x00'};
    std::string answer;
    const kroStatus status = TransmitWithProtocol(card, protocolName,
                                                  std::string(command, sizeof(command)), answer,
                                                  nullptr, nullptr, false);
    if (status != KRO_OK) return status;
    *targets[i] = ReaderInfoValue(answer);
  }
  return KRO_OK;
}

// This counts a tag even when its code is 0, so it can return true where FeatureCode returns 0.
bool CkroPCSCTerminal::IsFeatureSupported(int32_t tag) {
  EventMutexGuard guard(&terminalLock);
  return features.count(tag) != 0;
}

uint32_t CkroPCSCTerminal::FeatureCode(uint8_t tag) {
  EventMutexGuard guard(&terminalLock);
  const auto it = features.find(tag);
  return it == features.end() ? 0 : it->second;
}

LONG CkroPCSCTerminal::Exchange(SCARDHANDLE card, uint32_t code, const std::string& input,
                                std::string* answer) {
  std::vector<uint8_t> buffer(kControlAnswerSize, 0);
  uint32_t returned = 0;
  // An empty input passes a length of 0, so PcscControl sends no input pointer; returned is
  // already clamped to kControlAnswerSize.
  const LONG rv = PcscControl(card, code, input.data(), static_cast<uint32_t>(input.size()),
                              buffer.data(), kControlAnswerSize, &returned);
  // The answer is written only on success; on failure the caller's string stays as it was.
  if (rv == SCARD_S_SUCCESS) answer->assign(reinterpret_cast<const char*>(buffer.data()), returned);
  return rv;
}

kroStatus CkroPCSCTerminal::ExecuteSecureOperation(SCARDHANDLE card, const std::string& input,
                                                   std::string& output, int32_t kind,
                                                   uint8_t* sw1, uint8_t* sw2, int32_t /*reserved*/,
                                                   bool splitStatus) {
  std::string answer;
  switch (kind) {
    case kSecureVerifyPin:
    case kSecureModifyPin: {
      const bool verify = kind == kSecureVerifyPin;
      const uint32_t start = FeatureCode(verify ? kFeatureVerifyPinStart : kFeatureModifyPinStart);
      const uint32_t finish =
          FeatureCode(verify ? kFeatureVerifyPinFinish : kFeatureModifyPinFinish);
      const uint32_t direct =
          FeatureCode(verify ? kFeatureVerifyPinDirect : kFeatureModifyPinDirect);
      // The start/finish pair is preferred over the direct code. Both steps get the same input,
      // and the finish answer replaces the start answer.
      if (start != 0 && finish != 0) {
        if (Exchange(card, start, input, &answer) != SCARD_S_SUCCESS) return KRO_E_FAILED;
        if (Exchange(card, finish, input, &answer) != SCARD_S_SUCCESS) return KRO_E_FAILED;
      } else if (direct != 0) {
        if (Exchange(card, direct, input, &answer) != SCARD_S_SUCCESS) return KRO_E_FAILED;
      } else {
        return KRO_E_FAILED;
      }
      break;
    }
    case kSecureReaderDirect: {
      const uint32_t code = FeatureCode(kFeatureMctReaderDirect);
      if (code == 0) return KRO_E_FAILED;
      SCARDHANDLE handle = card;
      bool ownConnection = false;
      // With no handle, a direct connection without a protocol is opened under the lock. The guard
      // ends with this block, so the lock is no longer held during the Exchange.
      if (handle == 0) {
        EventMutexGuard guard(&terminalLock);
        DWORD active = 0;
        if (scardContext == 0 ||
            PcscConnect(scardContext, readerName.c_str(), SCARD_SHARE_DIRECT, 0, &handle,
                        &active) != SCARD_S_SUCCESS) {
          return KRO_E_DECODE;
        }
        ownConnection = true;
      }
      const LONG rv = Exchange(handle, code, input, &answer);
      if (ownConnection) PcscDisconnect(handle, SCARD_LEAVE_CARD);
      if (rv != SCARD_S_SUCCESS) return KRO_E_FAILED;
      break;
    }
    case kSecurePace: {
      const uint32_t code = FeatureCode(kFeatureExecutePace);
      if (code == 0) return KRO_E_FAILED;
      const LONG rv = Exchange(card, code, input, &answer);
      // A card removed during PACE gives KRO_E_NO_VALUE; every other failure gives KRO_E_FAILED.
      if (rv == SCARD_W_REMOVED_CARD) return KRO_E_NO_VALUE;
      if (rv != SCARD_S_SUCCESS) return KRO_E_FAILED;
      break;
    }
    default:
      return KRO_E_BAD_REQUEST;
  }
  // Output is assigned only after a successful exchange, so every early return leaves it
  // untouched.
  output = answer;
  SplitStatusWord(&output, sw1, sw2, splitStatus);
  return KRO_OK;
}

}  // namespace ecard
