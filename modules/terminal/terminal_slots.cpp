// kroSmartcardPort: the one export and the sixteen slots of the
// TerminalFunctionTable.
#include <cstring>
#include <type_traits>

#include "modules/terminal/pcsc_api.h"
#include "modules/terminal/terminal_contract.h"
#include "modules/terminal/terminal_module.h"

namespace ecard {
namespace {

// The order is library, then context, then module, and each failure undoes the earlier steps. A
// PC/SC error from creating the context is returned as the status itself.
kroStatus InitTerminalModule(void* cookie, void* host) {
  if (host == nullptr) return KRO_E_INVALID_ARG;
  // Refused before anything is loaded, so a second Init leaks nothing.
  if (TerminalModule() != nullptr) return KRO_E_NOT_INITIALISED;
  const kroStatus loaded = LoadPcscLibrary(nullptr);
  if (loaded != KRO_OK) return loaded;
  SCARDCONTEXT context = 0;
  const LONG rv = PcscEstablishContext(SCARD_SCOPE_USER, &context);
  if (rv != SCARD_S_SUCCESS) {
    UnloadPcscLibrary();
    return static_cast<kroStatus>(rv);
  }
  // CreateTerminalModule fails only if a module already exists; the context and library are then
  // released again.
  if (CreateTerminalModule(cookie) != KRO_OK) {
    PcscReleaseContext(context);
    UnloadPcscLibrary();
    return KRO_E_NOT_INITIALISED;
  }
  // The module keeps this context for polling unless it already has one, and keeps host for
  // ReadConfiguration.
  TerminalModule()->TakeContext(context, host);
  return KRO_OK;
}

kroStatus ReleaseTerminalModule() {
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  // Stop ends every thread before the module is deleted and the library unloaded, so nothing still
  // calls into the library; the result is that of the unload.
  module->Stop();
  DestroyTerminalModule();
  return UnloadPcscLibrary();
}

kroStatus GetTerminalModuleName(std::string& name) {
  // The name, version and vendor slots return fixed strings and work without a module.
  name = "BRENHOLD Client PCSC Module";
  return KRO_OK;
}

kroStatus GetTerminalModuleVersion(std::string& major, std::string& minor, std::string& patch) {
  major = "0";
  minor = "1";
  patch = "1";
  return KRO_OK;
}

kroStatus GetTerminalModuleVendor(std::string& vendor) {
  vendor = "BRENHOLD Tessaril AG";
  return KRO_OK;
}

kroStatus TransmitApdu(const std::string& readerName, SCARDHANDLE card,
                       const std::string& command, std::string& response, uint8_t* sw1,
                       uint8_t* sw2, bool hexCommand, bool splitStatus) {
  // The forwarding slots give KRO_E_UNAVAILABLE without a module and otherwise pass the module's
  // result through, including KRO_E_NO_VALUE for an unknown reader.
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  return module->Transmit(readerName, card, command, response, sw1, sw2, hexCommand,
                          splitStatus);
}

kroStatus ExecuteSecureOperation(const std::string& readerName, SCARDHANDLE card,
                                 const std::string& input, std::string& output, int32_t kind,
                                 uint8_t* sw1, uint8_t* sw2, int32_t reserved, bool splitStatus) {
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  return module->SecureOperation(readerName, card, input, output, kind, sw1, sw2, reserved,
                                 splitStatus);
}

kroStatus AddCardEventListener(TerminalListener listener) {
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  module->AddCardListener(listener);
  return KRO_OK;
}

kroStatus AddReaderEventListener(TerminalListener listener) {
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  module->AddReaderListener(listener);
  return KRO_OK;
}

kroStatus StartReaderMonitoring() {
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  return module->StartMonitoring();
}

kroStatus ConnectCard(const std::string& readerName, uint32_t shareMode, SCARDHANDLE* card) {
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  if (card == nullptr) return KRO_E_INVALID_ARG;
  *card = 0;
  return module->Connect(readerName, shareMode, card);
}

kroStatus DisconnectCard(SCARDHANDLE card, uint32_t disposition) {
  if (card == 0) return KRO_E_INVALID_ARG;
  if (TerminalModule() == nullptr) return KRO_E_UNAVAILABLE;
  // Works on the handle alone, without a reader lookup; any PC/SC failure maps to one status.
  return PcscDisconnect(card, disposition) == SCARD_S_SUCCESS ? KRO_OK : KRO_E_DECODE;
}

kroStatus BeginCardTransaction(SCARDHANDLE card) {
  if (TerminalModule() == nullptr) return KRO_E_UNAVAILABLE;
  const LONG rv = PcscBeginTransaction(card);
  if (rv == SCARD_S_SUCCESS) return KRO_OK;
  // SCARD_W_RESET_CARD becomes KRO_E_CARD_RESET, so callers can tell a reset card apart; every
  // other failure is KRO_E_FAILED.
  return rv == SCARD_W_RESET_CARD ? KRO_E_CARD_RESET : KRO_E_FAILED;
}

kroStatus EndCardTransaction(SCARDHANDLE card, uint32_t disposition) {
  if (TerminalModule() == nullptr) return KRO_E_UNAVAILABLE;
  const LONG rv = PcscEndTransaction(card, disposition);
  // SCARD_E_NOT_TRANSACTED also counts as success, so ending a transaction that is not open is not
  // an error.
  return rv == SCARD_S_SUCCESS || rv == SCARD_E_NOT_TRANSACTED ? KRO_OK : KRO_E_FAILED;
}

kroStatus GetReaderFeatures(const std::string& readerName, ReaderFeatureInfo* info) {
  // info is checked before the module, so a null pointer gives KRO_E_INVALID_ARG even when no
  // module exists.
  if (info == nullptr) return KRO_E_INVALID_ARG;
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  return module->GetFeatures(readerName, info);
}

kroStatus ReconnectCard(const std::string& readerName, SCARDHANDLE card, uint32_t shareMode,
                        uint32_t initialization) {
  CkroPCSCTerminalModule* module = TerminalModule();
  if (module == nullptr) return KRO_E_UNAVAILABLE;
  return module->Reconnect(readerName, card, shareMode, initialization);
}

template <typename Fn>
void SetSlot(TerminalFunctionTable* table, size_t slot, Fn fn) {
  // Storing a function as void* drops its type, so correctness rests on the static_asserts below
  // matching each function with its slot type.
  table->slot[slot] = reinterpret_cast<void*>(fn);
}

// Every slot has the type the host calls it through.
template <typename Expected, typename Actual>
constexpr bool SameType(Actual) {
  // Actual is deduced from the argument, so a changed signature stops the build instead of being
  // cast silently.
  return std::is_same_v<Expected, Actual>;
}
static_assert(SameType<InitTerminalModuleFn>(&InitTerminalModule));
static_assert(SameType<ReleaseTerminalModuleFn>(&ReleaseTerminalModule));
static_assert(SameType<GetTerminalModuleNameFn>(&GetTerminalModuleName));
static_assert(SameType<GetTerminalModuleVersionFn>(&GetTerminalModuleVersion));
static_assert(SameType<GetTerminalModuleVendorFn>(&GetTerminalModuleVendor));
static_assert(SameType<TransmitApduFn>(&TransmitApdu));
static_assert(SameType<ExecuteSecureOperationFn>(&ExecuteSecureOperation));
// Card and reader listener slots share one function type.
static_assert(SameType<AddEventListenerFn>(&AddCardEventListener));
static_assert(SameType<AddEventListenerFn>(&AddReaderEventListener));
static_assert(SameType<StartReaderMonitoringFn>(&StartReaderMonitoring));
static_assert(SameType<ConnectCardFn>(&ConnectCard));
static_assert(SameType<DisconnectCardFn>(&DisconnectCard));
static_assert(SameType<BeginCardTransactionFn>(&BeginCardTransaction));
static_assert(SameType<EndCardTransactionFn>(&EndCardTransaction));
static_assert(SameType<GetReaderFeaturesFn>(&GetReaderFeatures));
static_assert(SameType<ReconnectCardFn>(&ReconnectCard));

}  // namespace
}  // namespace ecard

// The only export: fills all sixteen slots, touches no module, and can be called before
// InitTerminalModule.
KRO_EXPORT kroStatus ZARN_TerminalAPIInitModuleHFT(ecard::TerminalFunctionTable* table) {
  using namespace ecard;
  if (table == nullptr) return KRO_E_INVALID_ARG;
  // Zeroed first, so any slot not set below reads as null.
  std::memset(table, 0, sizeof(*table));
  SetSlot(table, kSlotInitTerminalModule, &InitTerminalModule);
  SetSlot(table, kSlotReleaseTerminalModule, &ReleaseTerminalModule);
  SetSlot(table, kSlotGetTerminalModuleName, &GetTerminalModuleName);
  SetSlot(table, kSlotGetTerminalModuleVersion, &GetTerminalModuleVersion);
  SetSlot(table, kSlotGetTerminalModuleVendor, &GetTerminalModuleVendor);
  SetSlot(table, kSlotTransmitApdu, &TransmitApdu);
  SetSlot(table, kSlotExecuteSecureOperation, &ExecuteSecureOperation);
  SetSlot(table, kSlotAddCardEventListener, &AddCardEventListener);
  SetSlot(table, kSlotAddReaderEventListener, &AddReaderEventListener);
  SetSlot(table, kSlotStartReaderMonitoring, &StartReaderMonitoring);
  SetSlot(table, kSlotConnectCard, &ConnectCard);
  SetSlot(table, kSlotDisconnectCard, &DisconnectCard);
  SetSlot(table, kSlotBeginCardTransaction, &BeginCardTransaction);
  SetSlot(table, kSlotEndCardTransaction, &EndCardTransaction);
  SetSlot(table, kSlotGetReaderFeatures, &GetReaderFeatures);
  SetSlot(table, kSlotReconnectCard, &ReconnectCard);
  return KRO_OK;
}
