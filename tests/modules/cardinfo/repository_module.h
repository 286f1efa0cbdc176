// The CardInfo repository module loaded as the client's kernel loads it, its
// table filled through the export, with typed calls of the ten slots.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/module_library.h"
#include "modules/cardinfo/contract/repository_contract.h"

namespace krotest {

class RepositoryModule {
 public:
  // Loads a private copy of the module file, so every instance starts with
  // a manager of its own. NULL with `error` filled on failure.
  static std::unique_ptr<RepositoryModule> LoadFresh(const std::string& path, std::string* error);
  // Loads the file itself.
  static std::unique_ptr<RepositoryModule> Load(const std::string& path, std::string* error);
  ~RepositoryModule();

  // Words 0-9 are the table; the rest are the host's and must stay as set.
  static constexpr size_t kAreaWords = cardinfo::kRepositorySlots + 2;
  std::array<Krnl::HostWord, kAreaWords> area{};
  cardinfo::RepositoryInitModuleFn initModule = nullptr;

  kroStatus Name(std::string& name) const;
  kroStatus Version(std::string& a, std::string& b, std::string& c) const;
  kroStatus Vendor(std::string& vendor) const;
  kroStatus Init(void* hostObject, cardinfo::CardInfoDecoderTable* decoder) const;
  kroStatus Clear() const;
  kroStatus AddBytes(const std::vector<uint8_t>& file, std::string& hash) const;
  kroStatus AddInfo(cardinfo::CardInfoRef& info, std::string& hash) const;
  kroStatus List(std::vector<std::string>& keys) const;
  kroStatus Get(const std::string& key, cardinfo::CardInfoRef& out) const;
  kroStatus Remove(const std::string& key) const;

  // The keys, or an empty list when listing fails.
  std::vector<std::string> Keys() const;

 private:
  RepositoryModule() = default;
  bool Start(const std::string& path, std::string* error);
  template <typename Fn>
  Fn Slot(size_t slot) const {
    return reinterpret_cast<Fn>(area[slot]);
  }

  std::unique_ptr<krohost::ModuleLibrary> library_;
  std::string copyDir_;
};

}  // namespace krotest
