// The host-contract piece every decoder module instantiates: its four exports,
// its ModuleContext, its identity texts and the writing of its FacetTable.
//
// A module describes its slots once (slot_table.h), then itself with a
// traits struct, and lets the macro define its exports, at file scope:
//
//   struct CertModule {
//     static constexpr const Krnl::DecoderContract& kContract = x509::CertSlots::kContract;
//     static void WriteSlots(const Krnl::FacetTableWriter& table) {
//       x509::CertSlots::Write(table);   // every slot from 3 on, from the description
//     }
//   };
//   KRO_DECODER_EXPORTS(DecCert_, CertModule)
//
// which defines DecCert_GetFormat, DecCert_GetProvider, DecCert_Init and
// DecCert_InitFacet; `kro_add_module(... DECODER_PREFIX DecCert_)` exports
// exactly these four. The module's code reaches its state through
// Krnl::DecoderHost<CertModule>: Context() and HostFacetBlock().
//
// The four exports take no lock; the host calls Init once before any other
// use (Init may be called again: it stores the new context and writes the
// table again). The module never releases the context or anything of the host.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/contract/decoder_contract.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"

namespace Krnl {

// One per module: the HostContext stored by Init (NULL before) and a
// module-wide lock that module operations may use.
struct ModuleContext {
  HostContext* context = nullptr;
  EventMutex lock = KRO_EVENT_MUTEX_INIT;
};

// The addresses of the module's own four exports, for slots 0-2.
struct DecoderExports {
  DecoderInitFn init;
  DecoderGetProviderFn getProvider;
  DecoderGetFormatFn getFormat;
  DecoderInitFacetFn initFacet;
};

// Writes one module's FacetTable: slots 0-2 on construction, then the
// module's own slots through Set. A slot outside the module's table, below 3,
// or the slot that belongs to the host is a programming error of the module
// and aborts at its first Init, before the host could call a wrong slot.
class FacetTableWriter {
 public:
  FacetTableWriter(FacetTable* table, const DecoderContract& contract,
                   const DecoderExports& exports);

  template <typename R, typename... A>
  void Set(size_t slot, R (*fn)(A...)) const {
    Put(slot, reinterpret_cast<HostWord>(fn));
  }

 private:
  void Put(size_t slot, HostWord word) const;
  FacetTable* table_;
  const DecoderContract& contract_;
};

// GetProvider and GetFormat: null outputs are KRO_E_INVALID_ARG; else
// *length := the text's length without terminator and *text := a
// NUL-terminated copy (ExportCString), released by the caller with free.
kroStatus ExportIdentityText(const std::string& text, char** out, int32_t* length);

constexpr bool SamePrefix(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

template <class Module>
class DecoderHost {
 public:
  static constexpr const DecoderContract& kContract = Module::kContract;
  static constexpr DecoderInitForm kForm = kContract.form;

  static ModuleContext& Context() {
    static ModuleContext context;
    return context;
  }

  // The host's FacetBlock as the module knows it: from the stored context, or
  // (OCSP request form) the word Init kept. NULL before Init or when the
  // context has none.
  static FacetBlock* HostFacetBlock() {
    if constexpr (kForm == DecoderInitForm::kFacetBlockWordOnly) {
      return KeptFacetBlock();
    } else {
      return FacetBlockOf(Context().context);
    }
  }

  // Identity texts, built on first use and kept until process exit.
  static const std::string& Provider() {
    static const std::string text(kContract.provider);
    return text;
  }
  static const std::string& Format() {
    static const std::string text(kContract.format);
    return text;
  }

  static kroStatus GetProvider(char** text, int32_t* length) {
    if (text == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
    return ExportIdentityText(Provider(), text, length);
  }
  static kroStatus GetFormat(char** text, int32_t* length) {
    if (text == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
    return ExportIdentityText(Format(), text, length);
  }

  static kroStatus Init(HostContext* context, const DecoderExports& exports) {
    if (context == nullptr) return KRO_E_INVALID_ARG;
    if constexpr (kForm == DecoderInitForm::kFacetBlockWordOnly) {
      KeptFacetBlock() = FacetBlockOf(context);
      return KRO_OK;
    } else {
      // The context stays stored even when it has no FacetBlock.
      Context().context = context;
      FacetBlock* block = FacetBlockOf(context);
      if (block == nullptr) return KRO_E_INVALID_ARG;
      FacetTable* table = block + kContract.tableWord;
      if constexpr (kForm == DecoderInitForm::kTableThroughInitFacet) {
        return exports.initFacet(table);
      } else {
        WriteTable(table, exports);
        return KRO_OK;
      }
    }
  }

  // Writes every slot of the table, slot 0 first, reading nothing from it.
  static kroStatus InitFacet(FacetTable* table, const DecoderExports& exports) {
    if (table == nullptr) return KRO_E_INVALID_ARG;
    WriteTable(table, exports);
    return KRO_OK;
  }

 private:
  static FacetBlock*& KeptFacetBlock() {
    static FacetBlock* word = nullptr;
    return word;
  }

  static void WriteTable(FacetTable* table, const DecoderExports& exports) {
    const FacetTableWriter writer(table, kContract, exports);
    Module::WriteSlots(writer);
  }
};

}  // namespace Krnl

// Defines the four exports PREFIX##GetFormat, GetProvider, Init and InitFacet
// of a decoder module over Krnl::DecoderHost<MODULE>. Use once per module, at
// file scope outside any namespace.
#define KRO_DECODER_EXPORTS(PREFIX, MODULE)                                                     \
  KRO_EXPORT kroStatus PREFIX##GetFormat(char** text, int32_t* length);                         \
  KRO_EXPORT kroStatus PREFIX##GetProvider(char** text, int32_t* length);                       \
  KRO_EXPORT kroStatus PREFIX##Init(::Krnl::HostContext* context);                              \
  KRO_EXPORT kroStatus PREFIX##InitFacet(::Krnl::FacetTable* table);                            \
  static_assert(::Krnl::SamePrefix(#PREFIX, MODULE::kContract.prefix),                          \
                "the export prefix differs from the module's contract");                        \
  namespace {                                                                                   \
  constexpr ::Krnl::DecoderExports kroDecoderExports_##PREFIX{                                  \
      &PREFIX##Init, &PREFIX##GetProvider, &PREFIX##GetFormat, &PREFIX##InitFacet};             \
  }                                                                                             \
  kroStatus PREFIX##GetFormat(char** text, int32_t* length) {                                   \
    return ::Krnl::DecoderHost<MODULE>::GetFormat(text, length);                                \
  }                                                                                             \
  kroStatus PREFIX##GetProvider(char** text, int32_t* length) {                                 \
    return ::Krnl::DecoderHost<MODULE>::GetProvider(text, length);                              \
  }                                                                                             \
  kroStatus PREFIX##Init(::Krnl::HostContext* context) {                                        \
    return ::Krnl::DecoderHost<MODULE>::Init(context, kroDecoderExports_##PREFIX);              \
  }                                                                                             \
  kroStatus PREFIX##InitFacet(::Krnl::FacetTable* table) {                                      \
    return ::Krnl::DecoderHost<MODULE>::InitFacet(table, kroDecoderExports_##PREFIX);           \
  }
