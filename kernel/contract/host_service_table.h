// The host's table of services that ZARN_InitApplications receives: 22
// pointer-sized words (88 bytes on 32-bit). Only the words named here are
// used; the table stays the host's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/runtime/kro_status.h"

namespace kroServices {

inline constexpr size_t kHostServiceWords = 22;

// Word indexes: byte offset / 4 of the 32-bit layout.
inline constexpr size_t kWordJavaVm = 1;
inline constexpr size_t kWordLoadModule = 2;
inline constexpr size_t kWordReadFile = 3;
inline constexpr size_t kWordOnFileUnusable = 7;
inline constexpr size_t kWordClassLoader = 15;
static_assert(kWordJavaVm * 4 == 4 && kWordLoadModule * 4 == 8 && kWordReadFile * 4 == 12 &&
              kWordOnFileUnusable * 4 == 28 && kWordClassLoader * 4 == 60 &&
              kHostServiceWords * 4 == 88);

// Loads a library by file name; *out is the module handle.
using LoadModuleFn = kroStatus (*)(const char* libraryFileName, void** out);
// Fills `bytes` with the named file; anything but KRO_OK means no file.
using ReadFileFn = kroStatus (*)(const char* fileName, std::vector<char>* bytes);
// Told when a library was found unusable (KRO_E_FILE_UNUSABLE).
using OnFileUnusableFn = void (*)();

struct HostServiceTable {
  void* words[kHostServiceWords];
};
static_assert(sizeof(HostServiceTable) == kHostServiceWords * sizeof(void*));

inline LoadModuleFn LoadModuleOf(const HostServiceTable& t) {
  return reinterpret_cast<LoadModuleFn>(t.words[kWordLoadModule]);
}
inline ReadFileFn ReadFileOf(const HostServiceTable& t) {
  return reinterpret_cast<ReadFileFn>(t.words[kWordReadFile]);
}
inline OnFileUnusableFn OnFileUnusableOf(const HostServiceTable& t) {
  return reinterpret_cast<OnFileUnusableFn>(t.words[kWordOnFileUnusable]);
}
inline void* JavaVmOf(const HostServiceTable& t) { return t.words[kWordJavaVm]; }
inline void* ClassLoaderOf(const HostServiceTable& t) { return t.words[kWordClassLoader]; }

}  // namespace kroServices
