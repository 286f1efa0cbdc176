/*
 * Loads a module library, looks up its export by name, and calls the export on the `area` array so
 * it can fill the table; each typed method then reinterprets one word of `area` as its function
 * type and calls it. Load uses the given file as it is, while LoadFresh first copies it into a new
 * temporary directory and loads the copy, which the destructor deletes after unloading. Start must
 * have succeeded before any slot is called, since the slots are read straight out of `area`.
 */
#include "tests/modules/cardinfo/repository_module.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace krotest {

using namespace cardinfo;

// On any failure in Start the half-built module is destroyed here and `error` keeps the reason
// Start wrote.
std::unique_ptr<RepositoryModule> RepositoryModule::Load(const std::string& path,
                                                         std::string* error) {
  std::unique_ptr<RepositoryModule> module(new RepositoryModule());
  if (!module->Start(path, error)) return nullptr;
  return module;
}

std::unique_ptr<RepositoryModule> RepositoryModule::LoadFresh(const std::string& path,
                                                              std::string* error) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the trailing XXXXXX in place, so on success `pattern` holds the path of the
  // directory it created.
  std::string pattern = (fs::temp_directory_path() / "kro-cardinfo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    *error = "mkdtemp failed";
    return nullptr;
  }
  std::unique_ptr<RepositoryModule> module(new RepositoryModule());
  // Set before the copy is tried, so the destructor also removes the directory when the copy or
  // Start fails.
  module->copyDir_ = pattern;
  const fs::path copy = fs::path(pattern) / fs::path(path).filename();
  std::error_code ec;
  // The error_code form reports a failed copy through `ec` instead of throwing.
  fs::copy_file(path, copy, ec);
  if (ec) {
    *error = "copy failed: " + ec.message();
    return nullptr;
  }
  if (!module->Start(copy.string(), error)) return nullptr;
  return module;
}

bool RepositoryModule::Start(const std::string& path, std::string* error) {
  library_ = krohost::ModuleLibrary::Load(path, error);
  if (library_ == nullptr) return false;
  initModule = library_->BindAs<RepositoryInitModuleFn>(kRepositoryExportName);
  if (initModule == nullptr) {
    *error = "no export";
    return false;
  }
  // The export gets the raw storage of `area` to fill; any status other than KRO_OK counts as a
  // failed start.
  const kroStatus status = initModule(area.data());
  if (status != KRO_OK) {
    *error = "export failed";
    return false;
  }
  return true;
}

RepositoryModule::~RepositoryModule() {
  // Unloads the library before deleting its directory, so the copied file is no longer in use when
  // it is removed.
  library_.reset();
  if (!copyDir_.empty()) {
    std::error_code ec;
    // Removal errors land in `ec` and are ignored, so the destructor never throws.
    std::filesystem::remove_all(copyDir_, ec);
  }
}

kroStatus RepositoryModule::Name(std::string& name) const {
  // Each wrapper fetches its slot through Slot, which casts the stored word to the given function
  // type, passes its arguments on unchanged and returns the module's status as is.
  return Slot<RepositoryTextFn>(kSlotGetRepositoryName)(name);
}
kroStatus RepositoryModule::Version(std::string& a, std::string& b, std::string& c) const {
  return Slot<RepositoryVersionFn>(kSlotGetRepositoryVersion)(a, b, c);
}
kroStatus RepositoryModule::Vendor(std::string& vendor) const {
  return Slot<RepositoryTextFn>(kSlotGetRepositoryVendor)(vendor);
}
kroStatus RepositoryModule::Init(void* hostObject, CardInfoDecoderTable* decoder) const {
  return Slot<RepositoryInitFn>(kSlotInitRepository)(hostObject, decoder);
}
kroStatus RepositoryModule::Clear() const {
  return Slot<RepositoryClearFn>(kSlotClearRepository)();
}
kroStatus RepositoryModule::AddBytes(const std::vector<uint8_t>& file, std::string& hash) const {
  return Slot<RepositoryAddBytesFn>(kSlotAddCardInfoFromBytes)(file, hash);
}
kroStatus RepositoryModule::AddInfo(CardInfoRef& info, std::string& hash) const {
  return Slot<RepositoryAddInfoFn>(kSlotAddCardInfo)(info, hash);
}
kroStatus RepositoryModule::List(std::vector<std::string>& keys) const {
  return Slot<RepositoryListFn>(kSlotListCardInfoKeys)(keys);
}
kroStatus RepositoryModule::Get(const std::string& key, CardInfoRef& out) const {
  return Slot<RepositoryGetFn>(kSlotGetCardInfo)(key, out);
}
kroStatus RepositoryModule::Remove(const std::string& key) const {
  return Slot<RepositoryRemoveFn>(kSlotRemoveCardInfo)(key);
}

std::vector<std::string> RepositoryModule::Keys() const {
  std::vector<std::string> keys;
  // When listing fails, anything already put into `keys` is discarded, so callers see an empty
  // list.
  if (List(keys) != KRO_OK) keys.clear();
  return keys;
}

}  // namespace krotest
