/*
 * Builds a LoadedDecoder in a fixed order: the module is loaded by its contract's prefix, a cipher
 * suite record is put in the FacetBlock, Init is called with the host's records, and only then is
 * the FacetTable looked up from those same records.
 */
#include "host/loaded_decoder.h"

#include "host/cert_reader.h"
#include "host/module_library.h"

namespace krohost {

std::unique_ptr<LoadedDecoder> LoadedDecoder::Load(const Krnl::DecoderContract& layout,
                                                   const std::string& path, std::string* error,
                                                   Krnl::HostWord* cipherRecord) {
  auto module = DecoderModule::Load(path, layout.prefix, error);
  if (!module) return nullptr;
  std::unique_ptr<LoadedDecoder> loaded(new LoadedDecoder(std::move(module)));
  // A caller's record takes the FacetBlock word in place of this object's own cipher suite.
  if (cipherRecord != nullptr) {
    loaded->records_.facetBlock[Krnl::kFacetBlockCipherSuiteWord] = cipherRecord;
  } else {
    loaded->cipherSuite_.Install(loaded->records_.facetBlock.data());
  }
  // Init runs after the cipher suite word is set, so the module sees it.
  const kroStatus status = loaded->module_->Init(loaded->records_, layout);
  if (status != KRO_OK) {
    if (error != nullptr) *error = "Init of " + path + " returned " + StatusName(status);
    return nullptr;
  }
  // Looked up only after a successful Init.
  loaded->table_ = DecoderModule::Table(loaded->records_, layout);
  return loaded;
}

std::string LoadedDecoder::DefaultModulePath(const Krnl::DecoderContract& layout) {
  return ModulePathBesideHost(std::string(layout.moduleName) + ".so");
}

}  // namespace krohost
