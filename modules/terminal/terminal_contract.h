// What the card terminal module shares with its host: the export, the
// 16-slot TerminalFunctionTable, the listener function with its 520-byte
// event record, and the feature record filled by GetReaderFeatures.
//
// Handles, share modes, dispositions and initialisation values are those of
// pcsc-lite (<PCSC/winscard.h>) and pass through unchanged.
#pragma once

#include <PCSC/winscard.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/runtime/kro_status.h"

namespace ecard {

// Values of the listener's first argument.
inline constexpr int32_t TERMINAL_EVENT_READER_ADDED = 1;
inline constexpr int32_t TERMINAL_EVENT_READER_REMOVED = 2;
inline constexpr int32_t TERMINAL_EVENT_CARD_INSERTED = 0x40;
inline constexpr int32_t TERMINAL_EVENT_CARD_REMOVED = 0x100;

// Passed by value to every listener; a layout contract with the host.
struct TerminalEventRecord {
  uint8_t marker;           // always 1
  char readerName[256];     // at most 255 bytes, zero-filled
  uint8_t atr[256];         // zero for reader events
  uint8_t padding[3];
  uint32_t atrLength;       // 0 for reader events
};
static_assert(sizeof(TerminalEventRecord) == 520);
static_assert(offsetof(TerminalEventRecord, marker) == 0);
static_assert(offsetof(TerminalEventRecord, readerName) == 1);
static_assert(offsetof(TerminalEventRecord, atr) == 257);
static_assert(offsetof(TerminalEventRecord, padding) == 513);
static_assert(offsetof(TerminalEventRecord, atrLength) == 516);

using TerminalListener = void (*)(int32_t event, TerminalEventRecord record, void* cookie);

// `kind` of ExecuteSecureOperation.
inline constexpr int32_t kSecureVerifyPin = 1;
inline constexpr int32_t kSecureModifyPin = 2;
inline constexpr int32_t kSecureReaderDirect = 3;
inline constexpr int32_t kSecurePace = 4;

// Filled by GetReaderFeatures. The member order is the contract; the host
// and the module share one build of the standard library.
struct ReaderFeatureInfo {
  SCARDHANDLE cardHandle;   // an open connection to use, or 0
  uint8_t verifyPinDirect;  // tag 0x06
  uint8_t verifyPinStart;   // tag 0x01
  uint8_t verifyPinFinish;  // tag 0x02
  uint8_t modifyPinDirect;  // tag 0x07
  uint8_t modifyPinStart;   // tag 0x03
  uint8_t modifyPinFinish;  // tag 0x04
  uint8_t executePace;      // tag 0x20
  std::string vendorName;       // reader information item 01
  std::string productName;      // item 03
  std::string firmwareVersion;  // item 06
  std::string driverVersion;    // item 07
};

// With 4-byte handles the flags and the first string sit where the 32-bit
// host expects them; the string members are laid out by the shared library.
static_assert(sizeof(void*) != 4 || sizeof(SCARDHANDLE) == 4);

// The table slots, in order.
inline constexpr size_t kSlotInitTerminalModule = 0;
inline constexpr size_t kSlotReleaseTerminalModule = 1;
inline constexpr size_t kSlotGetTerminalModuleName = 2;
inline constexpr size_t kSlotGetTerminalModuleVersion = 3;
inline constexpr size_t kSlotGetTerminalModuleVendor = 4;
inline constexpr size_t kSlotTransmitApdu = 5;
inline constexpr size_t kSlotExecuteSecureOperation = 6;
inline constexpr size_t kSlotAddCardEventListener = 7;
inline constexpr size_t kSlotAddReaderEventListener = 8;
inline constexpr size_t kSlotStartReaderMonitoring = 9;
inline constexpr size_t kSlotConnectCard = 10;
inline constexpr size_t kSlotDisconnectCard = 11;
inline constexpr size_t kSlotBeginCardTransaction = 12;
inline constexpr size_t kSlotEndCardTransaction = 13;
inline constexpr size_t kSlotGetReaderFeatures = 14;
inline constexpr size_t kSlotReconnectCard = 15;
inline constexpr size_t kTerminalSlots = 16;
static_assert(kTerminalSlots * 4 == 64);
static_assert(kSlotReconnectCard * 4 == 60);
static_assert(kSlotGetReaderFeatures * 4 == 56);
static_assert(kSlotStartReaderMonitoring * 4 == 36);

// One word per slot (word rule).
struct TerminalFunctionTable {
  void* slot[kTerminalSlots];
};
static_assert(sizeof(TerminalFunctionTable) == kTerminalSlots * sizeof(void*));

using InitTerminalModuleFn = kroStatus (*)(void* cookie, void* host);
using ReleaseTerminalModuleFn = kroStatus (*)();
using GetTerminalModuleNameFn = kroStatus (*)(std::string& name);
using GetTerminalModuleVersionFn = kroStatus (*)(std::string& major, std::string& minor,
                                                 std::string& patch);
using GetTerminalModuleVendorFn = kroStatus (*)(std::string& vendor);
using TransmitApduFn = kroStatus (*)(const std::string& readerName, SCARDHANDLE card,
                                     const std::string& command, std::string& response,
                                     uint8_t* sw1, uint8_t* sw2, bool hexCommand,
                                     bool splitStatus);
using ExecuteSecureOperationFn = kroStatus (*)(const std::string& readerName, SCARDHANDLE card,
                                               const std::string& input, std::string& output,
                                               int32_t kind, uint8_t* sw1, uint8_t* sw2,
                                               int32_t reserved, bool splitStatus);
using AddEventListenerFn = kroStatus (*)(TerminalListener listener);
using StartReaderMonitoringFn = kroStatus (*)();
using ConnectCardFn = kroStatus (*)(const std::string& readerName, uint32_t shareMode,
                                    SCARDHANDLE* card);
using DisconnectCardFn = kroStatus (*)(SCARDHANDLE card, uint32_t disposition);
using BeginCardTransactionFn = kroStatus (*)(SCARDHANDLE card);
using EndCardTransactionFn = kroStatus (*)(SCARDHANDLE card, uint32_t disposition);
using GetReaderFeaturesFn = kroStatus (*)(const std::string& readerName, ReaderFeatureInfo* info);
using ReconnectCardFn = kroStatus (*)(const std::string& readerName, SCARDHANDLE card,
                                      uint32_t shareMode, uint32_t initialization);

// The module's one export.
using InitModuleHftFn = kroStatus (*)(TerminalFunctionTable* table);
inline constexpr const char* kInitModuleHftName = "ZARN_TerminalAPIInitModuleHFT";

// The host configuration file the module reads through readFile.
inline constexpr const char* kTerminalConfigFile = "kroPCSCTerminal.cfg";

}  // namespace ecard
