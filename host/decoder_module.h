// A decoder module driven as the client's kernel drives it: load it, bind its
// four exports by name, identify it through GetProvider and GetFormat, call
// Init with the host's context and reach its FacetTable. A KRO_E_NO_MEMORY
// answer of GetProvider, GetFormat, Init or InitFacet is thrown as
// std::bad_alloc (host/module_status.h).
#pragma once

#include <memory>
#include <string>

#include "host/host_records.h"
#include "host/module_library.h"
#include "kernel/contract/decoder_contract.h"

namespace krohost {

class DecoderModule {
 public:
  // Loads `path` and binds prefix + "GetFormat", "GetProvider", "Init" and
  // "InitFacet". NULL with `error` filled when the file does not load or an
  // export is missing.
  static std::unique_ptr<DecoderModule> Load(const std::string& path, const std::string& prefix,
                                             std::string* error);

  // Load, then Init with `records`; `table` := where the module's table lies
  // in them. NULL with `error` filled when the module does not load or Init
  // fails.
  static std::unique_ptr<DecoderModule> LoadInitialised(const std::string& path,
                                                        const Krnl::DecoderContract& layout,
                                                        HostRecords& records,
                                                        Krnl::FacetTable** table,
                                                        std::string* error);

  // The export prefix of one of the system's seven modules, from the file's
  // name ("kroX509Reader.so" gives "DecCert_"); empty when not one of them.
  static std::string PrefixForFile(const std::string& path);

  // The text the export hands out, copied and released with free.
  kroStatus Provider(std::string* text) const;
  kroStatus Format(std::string* text) const;

  // Init with the records' context. A module that writes no table at Init
  // (the OCSP request form) then gets InitFacet on the records' own table.
  kroStatus Init(HostRecords& records, const Krnl::DecoderContract& layout) const;

  // Where the module's table lies in the records.
  static Krnl::FacetTable* Table(HostRecords& records, const Krnl::DecoderContract& layout);

  const Krnl::DecoderInitFn init;
  const Krnl::DecoderGetProviderFn getProvider;
  const Krnl::DecoderGetFormatFn getFormat;
  const Krnl::DecoderInitFacetFn initFacet;
  const ModuleLibrary& library() const { return *library_; }

 private:
  DecoderModule(std::unique_ptr<ModuleLibrary> library, Krnl::DecoderInitFn i,
                Krnl::DecoderGetProviderFn p, Krnl::DecoderGetFormatFn f,
                Krnl::DecoderInitFacetFn t)
      : init(i), getProvider(p), getFormat(f), initFacet(t), library_(std::move(library)) {}
  std::unique_ptr<ModuleLibrary> library_;
};

}  // namespace krohost
