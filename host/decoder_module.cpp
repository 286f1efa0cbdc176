/*
 * Binds a decoder module's four exports under a contract's prefix, runs its initialisation and
 * locates its FacetTable inside the host's records. LoadInitialised chains Load, Init and Table,
 * so a table pointer is produced only after Init succeeded. For the form whose module writes no
 * table at Init, InitFacet fills the records' own table and Table points there. For the other
 * forms the table lies at the contract's word in the facet block. Text answers are copied out of
 * the module's buffer before that buffer is released.
 */
#include "host/decoder_module.h"

#include <cstdio>

#include "host/module_buffers.h"
#include "host/module_status.h"

namespace krohost {

namespace {

// The buffer is held right after the call, before the status is looked at, so a buffer handed out
// with a failure is released too. The copy is made only on success, and OutOfMemoryThrown turns
// KRO_E_NO_MEMORY into std::bad_alloc.
kroStatus TakeText(kroStatus (*fn)(char**, int32_t*), std::string* out) {
  char* text = nullptr;
  int32_t length = 0;
  const kroStatus status = fn(&text, &length);
  const HeldBuffer held(text);
  if (status == KRO_OK) *out = CopyBytes(text, length);
  return OutOfMemoryThrown(status);
}

}  // namespace

std::unique_ptr<DecoderModule> DecoderModule::Load(const std::string& path,
                                                   const std::string& prefix,
                                                   std::string* error) {
  auto library = ModuleLibrary::Load(path, error);
  if (!library) return nullptr;
  std::string missing;
  // Every export is tried before failing, so the error names each missing one, separated by
  // spaces.
  auto bind = [&](const char* suffix) {
    const std::string name = prefix + suffix;
    void* address = library->Bind(name.c_str());
    if (address == nullptr) missing += (missing.empty() ? "" : " ") + name;
    return address;
  };
  void* init = bind(Krnl::kExportSuffixInit);
  void* provider = bind(Krnl::kExportSuffixGetProvider);
  void* format = bind(Krnl::kExportSuffixGetFormat);
  void* initFacet = bind(Krnl::kExportSuffixInitFacet);
  if (!missing.empty()) {
    if (error != nullptr) *error = path + ": missing exports: " + missing;
    return nullptr;
  }
  return std::unique_ptr<DecoderModule>(new DecoderModule(
      std::move(library), reinterpret_cast<Krnl::DecoderInitFn>(init),
      reinterpret_cast<Krnl::DecoderGetProviderFn>(provider),
      reinterpret_cast<Krnl::DecoderGetFormatFn>(format),
      reinterpret_cast<Krnl::DecoderInitFacetFn>(initFacet)));
}

std::unique_ptr<DecoderModule> DecoderModule::LoadInitialised(const std::string& path,
                                                              const Krnl::DecoderContract& layout,
                                                              HostRecords& records,
                                                              Krnl::FacetTable** table,
                                                              std::string* error) {
  auto module = Load(path, layout.prefix, error);
  if (!module) return nullptr;
  const kroStatus status = module->Init(records, layout);
  if (status != KRO_OK) {
    if (error != nullptr) {
      char hex[16];
      // Sixteen bytes fit "0x", eight hex digits and the terminator.
      std::snprintf(hex, sizeof(hex), "0x%08X", status);
      *error = "Init of " + path + " returned " + hex;
    }
    return nullptr;
  }
  *table = Table(records, layout);
  return module;
}

std::string DecoderModule::PrefixForFile(const std::string& path) {
  // Takes the name after the last '/' and cuts it at its first dot, so "/m/kroX509Reader.so"
  // becomes "kroX509Reader".
  std::string name = path.substr(path.find_last_of('/') == std::string::npos
                                     ? 0
                                     : path.find_last_of('/') + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  const Krnl::DecoderContract* contract = Krnl::FindDecoderContract(name.c_str());
  // A found contract counts only when its moduleName equals the cut name exactly; otherwise the
  // prefix is empty.
  return contract != nullptr && name == contract->moduleName ? contract->prefix : "";
}

kroStatus DecoderModule::Provider(std::string* text) const { return TakeText(getProvider, text); }

kroStatus DecoderModule::Format(std::string* text) const { return TakeText(getFormat, text); }

kroStatus DecoderModule::Init(HostRecords& records, const Krnl::DecoderContract& layout) const {
  const kroStatus status = OutOfMemoryThrown(init(records.context.data()));
  // A failed init is returned before InitFacet runs.
  if (status != KRO_OK || layout.form != Krnl::DecoderInitForm::kFacetBlockWordOnly) return status;
  return OutOfMemoryThrown(initFacet(records.ownTable.data()));
}

Krnl::FacetTable* DecoderModule::Table(HostRecords& records,
                                       const Krnl::DecoderContract& layout) {
  if (layout.form == Krnl::DecoderInitForm::kFacetBlockWordOnly) return records.ownTable.data();
  return records.facetBlock.data() + layout.tableWord;
}

}  // namespace krohost
