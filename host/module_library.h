// A module loaded by file name the way the client's kernel loads it, with its
// exports bound by name.
#pragma once

#include <memory>
#include <string>

namespace krohost {

// The path of a module in the build's modules folder, beside the folder of
// the running host program.
std::string ModulePathBesideHost(const std::string& fileName);

class ModuleLibrary {
 public:
  // NULL with `error` filled when the file cannot be loaded.
  static std::unique_ptr<ModuleLibrary> Load(const std::string& path, std::string* error);
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // The export's address, or NULL.
  void* Bind(const char* name) const;
  template <typename Fn>
  Fn BindAs(const char* name) const {
    return reinterpret_cast<Fn>(Bind(name));
  }
  const std::string& path() const { return path_; }

 private:
  ModuleLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

}  // namespace krohost
