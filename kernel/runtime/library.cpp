#include "kernel/runtime/library.h"

#include <dlfcn.h>

void* LoadLibraryUtf8(const char* path) {
  // UTF-8 paths go to the system as they are.
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

int FreeLibraryChecked(void* handle) {
  if (handle == nullptr) return 1;
  return dlclose(handle) == 0 ? 0 : 1;
}

void* GetProcAddressChecked(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  return dlsym(handle, name);
}
