// The module registry: which library serves which kind and provider, one
// module instance per kind and provider created over the library the host
// loads, and a clone of it for every Open.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/contract/host_service_table.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/event_mutex.h"
#include "services/registry/kernel_module.h"
#include "services/registry/module_key.h"

namespace kroServices {

using ModuleRef = Krnl::RefPtr<Krnl::CkroAbstractKernelModule>;

class ModuleRegistry {
 public:
  static ModuleRegistry& Instance();

  kroStatus ListProviders(int32_t kind, std::set<std::string>& out) const;
  // Fixed texts per kind; KRO_E_NO_VALUE for a kind the registry has not.
  kroStatus ListFormats(int32_t kind, const std::string& provider,
                        std::set<std::string>& out) const;

  // A new clone of the key's instance (created and, after InitApplications,
  // initialised on first use), or NULL. The caller owns the clone and deletes
  // it with DeleteClone.
  Krnl::CkroAbstractKernelModule* GetOrCreate(const ModuleKey& key);
  static void DeleteClone(Krnl::CkroAbstractKernelModule* clone);

  ModuleRef FindInstance(const ModuleKey& key);
  const std::string* FindLibraryName(const ModuleKey& key) const;
  void* GetLibraryHandle(const std::string& fileName);
  static ModuleRef CreateModule(int32_t kind, void* library);
  bool InsertInstance(const ModuleKey& key, const ModuleRef& module);

  kroStatus InitApplications(const HostServiceTable* host);
  // Releases every instance and frees their libraries; the first failure is
  // the result. Handles over those libraries must be gone first.
  kroStatus ReleaseAll();
  // The signature extractor's document belongs to the signing library, which
  // the embedder's facet uninitialises when its instance is released: it is
  // given up before ReleaseAll releases any module.
  void GiveUpExtractorDocuments();
  // The library handles the instances hold.
  std::set<void*> LoadedLibraries();

  HostServiceTable HostTable();
  // The default font of visible signatures: NULL and 0 until it was read.
  static const char* DefaultFontBytes();
  static int32_t DefaultFontLength();

 private:
  ModuleRegistry();
  ~ModuleRegistry();
  Krnl::CkroAbstractKernelModule* CloneOf(const ModuleKey& key, bool initNew);

  std::map<ModuleKey, ModuleRef> instances_;
  mutable EventMutex lock_;
  HostServiceTable host_{};
  bool initialised_ = false;
  std::map<ModuleKey, std::string> libraryTable_;
  std::map<std::string, std::set<ModuleKey>> libraryUsers_;
  std::vector<char> fontBytes_;
};

}  // namespace kroServices
