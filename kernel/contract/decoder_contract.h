// The decoder module contract shared by every decoder module and its host.
//
// A module exports four functions by name (prefix + "GetFormat",
// "GetProvider", "Init", "InitFacet"), reads the FacetBlock pointer from the
// HostContext the host hands to Init, and writes its FacetTable, a flat array
// of function words, at a fixed word of the FacetBlock. Slots 0-2 of every
// table are the module's Init, GetProvider and GetFormat exports; slots from 3
// on are the module's own operations, typed in the module's slot header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/contract/host_words.h"
#include "kernel/runtime/kro_status.h"

namespace Krnl {

// HostContext, FacetBlock and FacetTable are arrays of words; a pointer to
// one of them points to its first word.
using HostContext = HostWord;
using FacetBlock = HostWord;
using FacetTable = HostWord;

// The FacetBlock pointer of a context (word 11), or NULL.
inline FacetBlock* FacetBlockOf(const HostContext* context) {
  return context != nullptr ? static_cast<FacetBlock*>(context[kHostContextFacetBlockWord])
                            : nullptr;
}

// Slots common to every FacetTable, with the signatures of the exports they
// hold (all with the C calling convention, kroStatus results).
inline constexpr size_t kSlotInit = 0;
inline constexpr size_t kSlotGetProvider = 1;
inline constexpr size_t kSlotGetFormat = 2;
inline constexpr size_t kFirstModuleSlot = 3;
static_assert(kSlotGetProvider * 4 == 4 && kSlotGetFormat * 4 == 8 && kFirstModuleSlot * 4 == 12);

extern "C" {
typedef kroStatus (*DecoderInitFn)(HostContext* context);
typedef kroStatus (*DecoderGetProviderFn)(char** text, int32_t* length);
typedef kroStatus (*DecoderGetFormatFn)(char** text, int32_t* length);
typedef kroStatus (*DecoderInitFacetFn)(FacetTable* table);
}

// Export name suffixes in ordinal order (1 GetFormat, 2 GetProvider, 3 Init,
// 4 InitFacet); ELF has no ordinals, so hosts bind prefix + suffix by name.
inline constexpr const char* kExportSuffixGetFormat = "GetFormat";
inline constexpr const char* kExportSuffixGetProvider = "GetProvider";
inline constexpr const char* kExportSuffixInit = "Init";
inline constexpr const char* kExportSuffixInitFacet = "InitFacet";

// How Init reaches the module's table.
enum class DecoderInitForm : uint8_t {
  // Init stores the context and returns InitFacet on FacetBlock + tableWord.
  kTableThroughInitFacet,
  // Init stores the context and writes the table at FacetBlock + tableWord
  // itself, in InitFacet's order, then returns KRO_OK.
  kTableWrittenByInit,
  // Init keeps only the FacetBlock word (NULL accepted) and writes nothing;
  // the host calls InitFacet on a table of its own.
  kFacetBlockWordOnly,
};

inline constexpr size_t kNoHostSlot = static_cast<size_t>(-1);

// Identity and table placement of one decoder module.
struct DecoderContract {
  const char* prefix;      // export prefix, "DecCert_"
  const char* moduleName;  // file name without suffix, "kroX509Reader"
  const char* provider;    // GetProvider text
  const char* format;      // GetFormat text
  size_t tableWord;        // FacetBlock word of the table (not used by kFacetBlockWordOnly)
  size_t slotCount;
  DecoderInitForm form;
  size_t hostSlot;         // a slot InitFacet leaves as the host set it, or kNoHostSlot
};

inline constexpr const char* kDecoderProvider = "Brenhold Tessaril AG";

inline constexpr DecoderContract kX509Contract{
    "DecCert_", "kroX509Reader", kDecoderProvider, "Korvalis X509 Decoder",
    kFacetBlockX509Word, kX509Slots, DecoderInitForm::kTableThroughInitFacet, kNoHostSlot};
inline constexpr DecoderContract kCrlContract{
    "DecCRL_", "kroRevListReader", kDecoderProvider, "Korvalis CRL Decoder",
    kFacetBlockCrlWord, kCrlSlots, DecoderInitForm::kTableThroughInitFacet, kNoHostSlot};
inline constexpr DecoderContract kPkcs12Contract{
    "DecP12_", "kroKeyBagReader", kDecoderProvider, "Korvalis PKCS12 Decoder",
    kFacetBlockPkcs12Word, kPkcs12Slots, DecoderInitForm::kTableThroughInitFacet, kNoHostSlot};
inline constexpr DecoderContract kOcspResponseContract{
    "DecOCSP_", "kroStatusRespReader", kDecoderProvider, "Korvalis OCSP Decoder",
    kFacetBlockOcspResponseWord, kOcspResponseSlots, DecoderInitForm::kTableThroughInitFacet,
    kNoHostSlot};
inline constexpr DecoderContract kTspRequestContract{
    "DecTSPRequest_", "kroStampReqReader", kDecoderProvider, "TSP",
    kFacetBlockTspRequestWord, kTspRequestSlots, DecoderInitForm::kTableWrittenByInit, kNoHostSlot};
inline constexpr DecoderContract kTypeMatcherContract{
    "DecTypeMatcher_", "kroFormatSniffer", kDecoderProvider, "Korvalis Stream Type Matcher",
    kFacetBlockTypeMatcherWord, kTypeMatcherSlots, DecoderInitForm::kTableWrittenByInit,
    kNoHostSlot};
// Slot 3 of the OCSP request table belongs to the host.
inline constexpr DecoderContract kOcspRequestContract{
    "DecOCSPRequest_", "kroStatusReqReader", kDecoderProvider, "OCSP",
    0, kOcspRequestSlots, DecoderInitForm::kFacetBlockWordOnly, 3};

inline constexpr const DecoderContract* kDecoderContracts[] = {
    &kX509Contract,         &kCrlContract,         &kPkcs12Contract,       &kOcspResponseContract,
    &kTspRequestContract,   &kTypeMatcherContract, &kOcspRequestContract,
};

// The contract of one of the seven modules by export prefix or module name, or NULL.
inline const DecoderContract* FindDecoderContract(const char* prefixOrModule) {
  if (prefixOrModule == nullptr) return nullptr;
  for (const DecoderContract* c : kDecoderContracts) {
    if (std::strcmp(c->prefix, prefixOrModule) == 0 ||
        std::strcmp(c->moduleName, prefixOrModule) == 0) {
      return c;
    }
  }
  return nullptr;
}

}  // namespace Krnl
