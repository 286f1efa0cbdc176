// The CardInfo repository's contract with its host: the 10-slot
// RepositoryFunctionTable the module fills, and the host's tables the module
// calls (CardInfoDecoderTable, HashProviderTable).
//
// Tables are arrays of pointer-sized words: byte offset B of the 32-bit
// layout is word B / 4. Slot functions use the C calling convention and take
// standard-library objects and RefPtrs by reference, so host and module share
// one build of the standard library and one heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/contract/host_words.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/kro_status.h"

namespace nsiso {
class CkroCardInfoType;
}

namespace cardinfo {

using CardInfoRef = Krnl::RefPtr<nsiso::CkroCardInfoType>;
using RepositoryFunctionTable = Krnl::HostWord;
using CardInfoDecoderTable = Krnl::HostWord;
using HashProviderTable = Krnl::HostWord;
// A hash handle is one word: it may carry a pointer of the host.
using HashHandle = void*;

// The export that fills the table.
inline constexpr const char* kRepositoryExportName = "ZARN_CIFRepository_InitModuleHFT";

// RepositoryFunctionTable slots.
inline constexpr size_t kSlotGetRepositoryName = 0;
inline constexpr size_t kSlotGetRepositoryVersion = 1;
inline constexpr size_t kSlotGetRepositoryVendor = 2;
inline constexpr size_t kSlotInitRepository = 3;
inline constexpr size_t kSlotClearRepository = 4;
inline constexpr size_t kSlotAddCardInfoFromBytes = 5;
inline constexpr size_t kSlotAddCardInfo = 6;
inline constexpr size_t kSlotListCardInfoKeys = 7;
inline constexpr size_t kSlotGetCardInfo = 8;
inline constexpr size_t kSlotRemoveCardInfo = 9;
inline constexpr size_t kRepositorySlots = 10;
static_assert(kSlotGetRepositoryVersion * 4 == 4 && kSlotGetRepositoryVendor * 4 == 8);
static_assert(kSlotInitRepository * 4 == 12 && kSlotClearRepository * 4 == 16);
static_assert(kSlotAddCardInfoFromBytes * 4 == 20 && kSlotAddCardInfo * 4 == 24);
static_assert(kSlotListCardInfoKeys * 4 == 28 && kSlotGetCardInfo * 4 == 32);
static_assert(kSlotRemoveCardInfo * 4 == 36 && kRepositorySlots * 4 == 40);

// Host object: the word that points to the record whose first word is the
// HashProviderTable.
inline constexpr size_t kHostObjectHashRecordWord = 549;
inline constexpr size_t kHashRecordTableWord = 0;
static_assert(kHostObjectHashRecordWord * 4 == 2196);

// HashProviderTable slots the module calls.
inline constexpr size_t kHashSlotUpdate = 2;
inline constexpr size_t kHashSlotFinal = 3;
inline constexpr size_t kHashSlotClose = 4;
inline constexpr size_t kHashSlotOpen = 6;
inline constexpr size_t kHashProviderTableWords = 7;
static_assert(kHashSlotUpdate * 4 == 8 && kHashSlotFinal * 4 == 12);
static_assert(kHashSlotClose * 4 == 16 && kHashSlotOpen * 4 == 24);

// CardInfoDecoderTable: only the decoder in word 0 is used.
inline constexpr size_t kDecoderSlotDecode = 0;

// Identity texts and the hash provider's names.
inline constexpr const char* kRepositoryName = "CIFRepository1_1";
inline constexpr const char* kRepositoryVersion[3] = {"0", "1", "1"};
inline constexpr const char* kRepositoryVendor = "Brenhold Tessaril AG";
inline constexpr const char* kHashProviderName = "Korvalis Hash Algorithm Suite";
inline constexpr const char* kHashAlgorithmName = "SHA-1";

extern "C" {
// The export.
typedef kroStatus (*RepositoryInitModuleFn)(RepositoryFunctionTable* table);

// Repository slots.
typedef kroStatus (*RepositoryTextFn)(std::string& text);  // slots 0 and 2
typedef kroStatus (*RepositoryVersionFn)(std::string& major, std::string& minor,
                                         std::string& subminor);
typedef kroStatus (*RepositoryInitFn)(void* hostObject, CardInfoDecoderTable* decoderTable);
typedef kroStatus (*RepositoryClearFn)();
typedef kroStatus (*RepositoryAddBytesFn)(const std::vector<uint8_t>& cardInfoFile,
                                          std::string& hashOut);
typedef kroStatus (*RepositoryAddInfoFn)(CardInfoRef& info, std::string& hashOut);
typedef kroStatus (*RepositoryListFn)(std::vector<std::string>& keys);
typedef kroStatus (*RepositoryGetFn)(const std::string& key, CardInfoRef& out);
typedef kroStatus (*RepositoryRemoveFn)(const std::string& key);

// Host decoder: fills (or replaces) the object *target holds.
typedef kroStatus (*CardInfoDecodeFn)(int32_t reserved, const uint8_t* data, int32_t length,
                                      CardInfoRef* target);

// Host hash provider. Final hands out a malloc'd digest the caller frees;
// Close's result is ignored.
typedef kroStatus (*HashOpenFn)(const char* provider, const char* algorithm, HashHandle* out);
typedef kroStatus (*HashUpdateFn)(HashHandle handle, const uint8_t* data, int32_t length);
typedef kroStatus (*HashFinalFn)(HashHandle handle, uint8_t** digest, int32_t* length);
typedef kroStatus (*HashCloseFn)(HashHandle handle);
}

}  // namespace cardinfo
