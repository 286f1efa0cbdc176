#include "host/loaded_decoder.h"

#include <linux/limits.h>
#include <unistd.h>

#include "host/cert_reader.h"

namespace krohost {

std::unique_ptr<LoadedDecoder> LoadedDecoder::Load(const Krnl::DecoderContract& layout,
                                                   const std::string& path, std::string* error,
                                                   Krnl::HostWord* cipherRecord) {
  auto module = DecoderModule::Load(path, layout.prefix, error);
  if (!module) return nullptr;
  std::unique_ptr<LoadedDecoder> loaded(new LoadedDecoder(std::move(module)));
  if (cipherRecord != nullptr) {
    loaded->records_.facetBlock[Krnl::kFacetBlockCipherSuiteWord] = cipherRecord;
  } else {
    loaded->cipherSuite_.Install(loaded->records_.facetBlock.data());
  }
  const kroStatus status = loaded->module_->Init(loaded->records_, layout);
  if (status != KRO_OK) {
    if (error != nullptr) *error = "Init of " + path + " returned " + StatusName(status);
    return nullptr;
  }
  loaded->table_ = DecoderModule::Table(loaded->records_, layout);
  return loaded;
}

std::string LoadedDecoder::DefaultModulePath(const Krnl::DecoderContract& layout) {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.find_last_of('/'));
  return dir + "/../modules/" + layout.moduleName + ".so";
}

}  // namespace krohost
