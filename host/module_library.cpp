#include "host/module_library.h"

#include <dlfcn.h>
#include <linux/limits.h>
#include <unistd.h>

namespace krohost {

std::string ModulePathBesideHost(const std::string& fileName) {
  // The host is <build>/host/kro-host, the modules lie in <build>/modules/.
  // The link names the program with its folders resolved, so dropping two
  // names gives the build folder.
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  const std::string program = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  const size_t hostFolder = program.find_last_of('/');
  if (hostFolder == std::string::npos) return "../modules/" + fileName;
  const size_t buildFolder =
      hostFolder == 0 ? std::string::npos : program.find_last_of('/', hostFolder - 1);
  return (buildFolder == std::string::npos ? std::string() : program.substr(0, buildFolder)) +
         "/modules/" + fileName;
}

std::unique_ptr<ModuleLibrary> ModuleLibrary::Load(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error != nullptr) {
      const char* text = dlerror();
      *error = text != nullptr ? text : "cannot load " + path;
    }
    return nullptr;
  }
  return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(handle, path));
}

ModuleLibrary::~ModuleLibrary() { dlclose(handle_); }

void* ModuleLibrary::Bind(const char* name) const { return dlsym(handle_, name); }

}  // namespace krohost
