/*
 * Loads a PC/SC library at run time, binds its entry points and protocol records into one
 * process-wide PcscApi record, and forwards each Pcsc* call to the bound pointer. LoadPcscLibrary
 * opens the library and calls Bind, and UnloadPcscLibrary frees it and clears the record. Each
 * wrapper first reads the atomic bound flag with acquire order. It returns the converted
 * KRO_E_UNAVAILABLE when nothing is bound.
 */
#include "modules/terminal/pcsc_api.h"

#include <cstring>

#include "kernel/runtime/library.h"

namespace ecard {

namespace {

// The handle of the loaded library, kept apart from the record.
void* g_loadedLibrary = nullptr;

// Resolves the name and casts it to the member's pointer type; false, with the member null, when
// the library lacks the name.
template <typename Fn>
bool BindName(void* handle, const char* name, Fn* out) {
  *out = reinterpret_cast<Fn>(GetProcAddressChecked(handle, name));
  return *out != nullptr;
}

bool IsBound() {
  return PcscApi::Instance().bound.load(std::memory_order_acquire) != 0;
}

}  // namespace

// A function-local static, built on first use; at process exit its destructor frees any library
// still held in module.
PcscApi& PcscApi::Instance() {
  static PcscApi api;
  return api;
}

PcscApi::~PcscApi() {
  // The module's threads have ended by now; a library still loaded goes too.
  if (module != nullptr) FreeLibraryChecked(module);
}

void PcscApi::Clear() {
  // The flag drops before the pointers are nulled, so a later IsBound check reports unbound
  // instead of reaching a null pointer.
  bound.store(0, std::memory_order_release);
  freeMemoryMissing = 0;
  beginTransaction = nullptr;
  cancel = nullptr;
  connect = nullptr;
  control = nullptr;
  disconnect = nullptr;
  endTransaction = nullptr;
  establishContext = nullptr;
  freeMemory = nullptr;
  getStatusChange = nullptr;
  getAttrib = nullptr;
  listReaders = nullptr;
  reconnect = nullptr;
  releaseContext = nullptr;
  status = nullptr;
  transmit = nullptr;
  t0Pci = nullptr;
  t1Pci = nullptr;
  rawPci = nullptr;
}

kroStatus PcscApi::Bind(void* handle) {
  // module is set before the early return, so a Bind on an already bound record replaces the
  // handle but keeps the earlier pointers.
  module = handle;
  if (bound.load(std::memory_order_acquire) != 0) return KRO_OK;
  // &= does not short-circuit, so every name is tried and every member written even after one
  // fails.
  bool ok = true;
  ok &= BindName(handle, "SCardBeginTransaction", &beginTransaction);
  ok &= BindName(handle, "SCardCancel", &cancel);
  ok &= BindName(handle, "SCardConnect", &connect);
  ok &= BindName(handle, "SCardControl", &control);
  ok &= BindName(handle, "SCardDisconnect", &disconnect);
  ok &= BindName(handle, "SCardEndTransaction", &endTransaction);
  ok &= BindName(handle, "SCardEstablishContext", &establishContext);
  // SCardFreeMemory is optional: its absence does not fail the bind and is recorded in
  // freeMemoryMissing.
  const bool haveFree = BindName(handle, "SCardFreeMemory", &freeMemory);
  ok &= BindName(handle, "SCardGetStatusChange", &getStatusChange);
  ok &= BindName(handle, "SCardListReaders", &listReaders);
  ok &= BindName(handle, "SCardReconnect", &reconnect);
  ok &= BindName(handle, "SCardReleaseContext", &releaseContext);
  ok &= BindName(handle, "SCardGetAttrib", &getAttrib);
  ok &= BindName(handle, "SCardStatus", &status);
  ok &= BindName(handle, "SCardTransmit", &transmit);
  ok &= BindName(handle, "g_rgSCardT0Pci", &t0Pci);
  ok &= BindName(handle, "g_rgSCardT1Pci", &t1Pci);
  ok &= BindName(handle, "g_rgSCardRawPci", &rawPci);
  if (!ok) {
    Clear();
    return KRO_E_NOT_INITIALISED;
  }
  freeMemoryMissing = haveFree ? 0 : 1;
  // Stored last with release order, so an acquire load that reads 1 also sees every pointer and
  // freeMemoryMissing.
  bound.store(1, std::memory_order_release);
  return KRO_OK;
}

kroStatus LoadPcscLibrary(const char* path) {
  void* handle = LoadLibraryUtf8(path != nullptr ? path : kPcscLibraryName);
  if (handle == nullptr) return KRO_E_NOT_INITIALISED;
  PcscApi& api = PcscApi::Instance();
  // On a failed bind the handle is freed here and module, which Bind set, is reset, so the
  // destructor does not free it again.
  if (api.Bind(handle) != KRO_OK) {
    FreeLibraryChecked(handle);
    api.module = nullptr;
    return KRO_E_NOT_INITIALISED;
  }
  g_loadedLibrary = handle;
  return KRO_OK;
}

kroStatus UnloadPcscLibrary() {
  PcscApi& api = PcscApi::Instance();
  // On a nonzero result the record, module and g_loadedLibrary stay as they were.
  if (FreeLibraryChecked(api.module) != 0) return KRO_E_FAILED;
  api.module = nullptr;
  api.Clear();
  g_loadedLibrary = nullptr;
  return KRO_OK;
}

void* LoadedPcscLibrary() { return g_loadedLibrary; }

LONG PcscBeginTransaction(SCARDHANDLE card) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().beginTransaction(card);
}

LONG PcscConnect(SCARDCONTEXT context, const char* reader, DWORD shareMode, DWORD protocols,
                 SCARDHANDLE* card, DWORD* activeProtocol) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().connect(context, reader, shareMode, protocols, card, activeProtocol);
}

LONG PcscDisconnect(SCARDHANDLE card, DWORD disposition) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().disconnect(card, disposition);
}

LONG PcscEndTransaction(SCARDHANDLE card, DWORD disposition) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().endTransaction(card, disposition);
}

LONG PcscEstablishContext(DWORD scope, SCARDCONTEXT* context) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  // Any exception out of the context call becomes KRO_E_FAILED's PC/SC result; the two middle
  // arguments are passed as null.
  try {
    return PcscApi::Instance().establishContext(scope, nullptr, nullptr, context);
  } catch (...) {
    return AsPcscResult(KRO_E_FAILED);
  }
}

LONG PcscGetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, SCARD_READERSTATE* states,
                         DWORD count) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().getStatusChange(context, timeoutMs, states, count);
}

LONG PcscListReaders(SCARDCONTEXT context, const char* groups, char* readers, DWORD* length) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().listReaders(context, groups, readers, length);
}

LONG PcscReconnect(SCARDHANDLE card, DWORD shareMode, DWORD protocols, DWORD initialization,
                   DWORD* activeProtocol) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().reconnect(card, shareMode, protocols, initialization,
                                       activeProtocol);
}

LONG PcscReleaseContext(SCARDCONTEXT context) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().releaseContext(context);
}

LONG PcscTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci, const uint8_t* command,
                  DWORD commandLength, SCARD_IO_REQUEST* recvPci, uint8_t* answer,
                  DWORD* answerLength) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  return PcscApi::Instance().transmit(card, sendPci, command, commandLength, recvPci, answer,
                                      answerLength);
}

// A top octet of 0x88 becomes 0x42 and the lower 24 bits are kept, so 0x88000001 becomes
// 0x42000001; other codes pass unchanged.
uint32_t MapControlCode(uint32_t code) {
  if ((code >> 24) == 0x88u) return code - 0x88000000u + 0x42000000u;
  return code;
}

LONG PcscControl(SCARDHANDLE card, uint32_t code, const void* input, uint32_t inputLength,
                 void* output, uint32_t outputSize, uint32_t* returned) {
  if (!IsBound()) return AsPcscResult(KRO_E_UNAVAILABLE);
  // The output is zeroed up to outputSize first, so bytes the library leaves unwritten read as
  // zero.
  if (returned == nullptr || output == nullptr) return AsPcscResult(KRO_E_INVALID_ARG);
  std::memset(output, 0, outputSize);
  DWORD got = 0;
  // A zero inputLength passes a null input. The reported count is clamped, so 300 reported into
  // 256 bytes gives 256, and *returned is set even when rv is an error.
  const LONG rv = PcscApi::Instance().control(card, MapControlCode(code),
                                              inputLength > 0 ? input : nullptr, inputLength,
                                              output, outputSize, &got);
  *returned = got > outputSize ? outputSize : static_cast<uint32_t>(got);
  return rv;
}

// Each protocol record is null while unbound; once bound, it is the record the library exports.
const SCARD_IO_REQUEST* PcscT0Pci() { return IsBound() ? PcscApi::Instance().t0Pci : nullptr; }
const SCARD_IO_REQUEST* PcscT1Pci() { return IsBound() ? PcscApi::Instance().t1Pci : nullptr; }
const SCARD_IO_REQUEST* PcscRawPci() { return IsBound() ? PcscApi::Instance().rawPci : nullptr; }

}  // namespace ecard
