// The PC/SC binding: pcsc-lite loaded at run time and bound by name into one
// process-wide record, reached only through wrappers that refuse with
// KRO_E_UNAVAILABLE while nothing is bound.
#pragma once

#include <PCSC/winscard.h>

#include <atomic>
#include <cstdint>

#include "kernel/runtime/kro_status.h"

namespace ecard {

// The library the module loads when given no path.
inline constexpr const char* kPcscLibraryName = "libpcsclite.so.1";

struct PcscApi {
  void* module = nullptr;
  std::atomic<uint8_t> bound{0};
  uint8_t freeMemoryMissing = 0;
  decltype(&::SCardBeginTransaction) beginTransaction = nullptr;
  decltype(&::SCardCancel) cancel = nullptr;
  decltype(&::SCardConnect) connect = nullptr;
  decltype(&::SCardControl) control = nullptr;
  decltype(&::SCardDisconnect) disconnect = nullptr;
  decltype(&::SCardEndTransaction) endTransaction = nullptr;
  decltype(&::SCardEstablishContext) establishContext = nullptr;
  decltype(&::SCardFreeMemory) freeMemory = nullptr;
  decltype(&::SCardGetStatusChange) getStatusChange = nullptr;
  decltype(&::SCardGetAttrib) getAttrib = nullptr;
  decltype(&::SCardListReaders) listReaders = nullptr;
  decltype(&::SCardReconnect) reconnect = nullptr;
  decltype(&::SCardReleaseContext) releaseContext = nullptr;
  decltype(&::SCardStatus) status = nullptr;
  decltype(&::SCardTransmit) transmit = nullptr;
  const SCARD_IO_REQUEST* t0Pci = nullptr;
  const SCARD_IO_REQUEST* t1Pci = nullptr;
  const SCARD_IO_REQUEST* rawPci = nullptr;

  PcscApi() = default;
  ~PcscApi();
  PcscApi(const PcscApi&) = delete;
  PcscApi& operator=(const PcscApi&) = delete;

  // The one record of the process, destroyed at its end (or when the module
  // is unloaded).
  static PcscApi& Instance();
  // KRO_OK, or KRO_E_NOT_INITIALISED when a required name is missing.
  kroStatus Bind(void* handle);
  // Clears every bound pointer and `bound`.
  void Clear();
};

// NULL path: kPcscLibraryName. KRO_OK or KRO_E_NOT_INITIALISED (load or
// binding failed; nothing stays loaded).
kroStatus LoadPcscLibrary(const char* path);
// KRO_OK or KRO_E_FAILED.
kroStatus UnloadPcscLibrary();
// The handle of the loaded library, NULL when none.
void* LoadedPcscLibrary();

// Wrappers: the PC/SC result unchanged, or KRO_E_UNAVAILABLE while unbound.
LONG PcscBeginTransaction(SCARDHANDLE card);
LONG PcscConnect(SCARDCONTEXT context, const char* reader, DWORD shareMode, DWORD protocols,
                 SCARDHANDLE* card, DWORD* activeProtocol);
LONG PcscDisconnect(SCARDHANDLE card, DWORD disposition);
LONG PcscEndTransaction(SCARDHANDLE card, DWORD disposition);
// Also turns an exception inside the call into KRO_E_FAILED.
LONG PcscEstablishContext(DWORD scope, SCARDCONTEXT* context);
LONG PcscGetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, SCARD_READERSTATE* states,
                         DWORD count);
LONG PcscListReaders(SCARDCONTEXT context, const char* groups, char* readers, DWORD* length);
LONG PcscReconnect(SCARDHANDLE card, DWORD shareMode, DWORD protocols, DWORD initialization,
                   DWORD* activeProtocol);
LONG PcscReleaseContext(SCARDCONTEXT context);
LONG PcscTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci, const uint8_t* command,
                  DWORD commandLength, SCARD_IO_REQUEST* recvPci, uint8_t* answer,
                  DWORD* answerLength);

// The module's control codes in the SCARD_CTL_CODE range of Windows
// (0x88000000 + f) become pcsc-lite's (0x42000000 + f); others pass as they are.
uint32_t MapControlCode(uint32_t code);
// The code of GET_FEATURE_REQUEST (function 3400) as the module names it.
inline constexpr uint32_t kGetFeatureRequestCode = 0x88000D48u;

// SCardControl with the code mapped, no input pointer for length 0, the
// output zeroed first and `*returned` clamped to `outputSize`.
// KRO_E_UNAVAILABLE while unbound, KRO_E_INVALID_ARG for NULL output or
// returned, else the PC/SC result.
LONG PcscControl(SCARDHANDLE card, uint32_t code, const void* input, uint32_t inputLength,
                 void* output, uint32_t outputSize, uint32_t* returned);

// The bound protocol records (NULL while unbound).
const SCARD_IO_REQUEST* PcscT0Pci();
const SCARD_IO_REQUEST* PcscT1Pci();
const SCARD_IO_REQUEST* PcscRawPci();

// A kroStatus as a PC/SC result word (no sign extension).
inline LONG AsPcscResult(kroStatus status) { return static_cast<LONG>(status); }

}  // namespace ecard
