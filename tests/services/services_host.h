// A host for the application services as the client's kernel is one: it
// loads kroServices by file name, binds its exports by name and hands it a
// table of services whose loadModule opens stand-ins of the outside modules.
#pragma once

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kernel/contract/host_service_table.h"
#include "kernel/runtime/kro_status.h"

namespace kro_test {

struct ServicesHost {
  // Never destroyed: stand-ins still loaded at exit record their unloading.
  static ServicesHost& Get() {
    static ServicesHost* host = new ServicesHost;
    return *host;
  }

  // Every call a stand-in recorded, in order.
  std::vector<std::string> calls;
  // File name -> path of the library loadModule opens; absent names fail.
  std::map<std::string, std::string> libraries;
  std::vector<std::string> loads;
  std::map<std::string, kroStatus> loadResults;  // forced loadModule results
  int unusable = 0;
  std::string fontPath;     // readFile of the default font reads this file
  kroStatus readResult = KRO_OK;
  std::vector<void*> opened;

  kroServices::HostServiceTable Table() {
    kroServices::HostServiceTable t{};
    t.words[kroServices::kWordLoadModule] = reinterpret_cast<void*>(&LoadModule);
    t.words[kroServices::kWordReadFile] = reinterpret_cast<void*>(&ReadFile);
    t.words[kroServices::kWordOnFileUnusable] = reinterpret_cast<void*>(&OnFileUnusable);
    return t;
  }

  void* module = nullptr;
  template <typename Fn>
  Fn Bind(const char* name) {
    if (module == nullptr) module = dlopen(KRO_SERVICES_MODULE, RTLD_NOW | RTLD_LOCAL);
    return reinterpret_cast<Fn>(module != nullptr ? dlsym(module, name) : nullptr);
  }

  std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }

 private:
  static void Record(const char* line) { Get().calls.push_back(line); }

  static kroStatus LoadModule(const char* name, void** out) {
    ServicesHost& host = Get();
    host.loads.push_back(name);
    const auto forced = host.loadResults.find(name);
    if (forced != host.loadResults.end()) return forced->second;
    const auto it = host.libraries.find(name);
    if (it == host.libraries.end()) return KRO_E_NO_VALUE;
    void* handle = dlopen(it->second.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return KRO_E_FAILED;
    if (auto set = reinterpret_cast<void (*)(void (*)(const char*))>(
            dlsym(handle, "Fake_SetRecorder"))) {
      set(&Record);
    }
    host.opened.push_back(handle);
    *out = handle;
    return KRO_OK;
  }

  static kroStatus ReadFile(const char* name, std::vector<char>* bytes) {
    ServicesHost& host = Get();
    host.calls.push_back(std::string("readFile ") + name);
    if (host.readResult != KRO_OK) return host.readResult;
    std::ifstream in(host.fontPath, std::ios::binary);
    if (!in) return KRO_E_NO_VALUE;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return KRO_OK;
  }

  static void OnFileUnusable() { ++Get().unusable; }
};

}  // namespace kro_test
