/*
 * Finds the file of the executable or of a loaded shared object through the dynamic linker's link
 * map, resolves it with realpath, and copies it into the caller's buffer only when it fits whole
 * with its terminator. Directory and name come from splitting that path, and the current directory
 * is read and changed within the same 260-byte limit. Failures of realpath, stat, getcwd and chdir
 * go to the thread's error record, while a failed symbol lookup sets a process-wide last load
 * error instead.
 */
#include "platform/files/module_paths.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/path_text.h"
#include "platform/files/thread_error_code.h"

namespace {

// The size limit for every path buffer here: 259 bytes of text and a terminator.
constexpr uint32_t kMaxPath = 260;

// Process-wide, written only by FindProcAddress and never reset, so it keeps the last failure even
// after later lookups succeed.
std::atomic<int32_t> lastLoadError{0};

// The file behind a loaded object: the executable's link map has no name.
const char* LinkMapFile(const link_map* map) {
  // A NULL map stands for the executable in GetModuleFileUtf8; realpath turns /proc/self/exe into
  // the executable's real path.
  if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
    return "/proc/self/exe";
  }
  return map->l_name;
}

// Resolves `file` to an existing non-directory path and copies it.
int32_t CopyCanonicalPath(const char* file, char* buffer, uint32_t size) {
  // realpath allocates the result, which is freed on every path below once it succeeded.
  char* resolved = ::realpath(file, nullptr);
  if (resolved == nullptr) {
    RecordErrno(errno);
    return -1;
  }
  int32_t result = -1;
  struct stat info;
  const size_t length = std::strlen(resolved);
  if (::stat(resolved, &info) != 0) {
    RecordErrno(errno);
  } else if (S_ISDIR(info.st_mode)) {
    RecordErrno(EISDIR);
  } else if (length == 0 || length > size - 1) {
    RecordErrno(ENAMETOOLONG);
  } else {
    // The copy includes the terminator, which is why length must not exceed size - 1.
    std::memcpy(buffer, resolved, length + 1);
    result = static_cast<int32_t>(length);
  }
  std::free(resolved);
  return result;
}

bool PrepareBuffer(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  // Zeroing first means every failure leaves the buffer as an empty string.
  std::memset(buffer, 0, size);
  return true;
}

void DirAndNameOf(bool executable, std::string* directory, std::string* name) {
  directory->clear();
  name->clear();
  char buffer[kMaxPath] = {};
  const int32_t length =
      executable ? GetExeFileUtf8(buffer, sizeof buffer)
                 : GetModuleFileOfAddress(reinterpret_cast<const void*>(&GetModuleDirAndName),
                                          buffer, sizeof buffer);
  // A failure or a missing module leaves both outputs empty, as cleared above.
  if (length <= 0) return;
  SplitPath(std::string(buffer, static_cast<size_t>(length)), directory, name);
}

}  // namespace

uint32_t GetMaxPath() { return kMaxPath; }

int32_t GetModuleFileUtf8(void* module, char* buffer, uint32_t size) {
  if (!PrepareBuffer(buffer, size)) return -1;
  const link_map* map = nullptr;
  // A handle the linker cannot describe gives -1 without recording an error.
  if (module != nullptr && ::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0) return -1;
  return CopyCanonicalPath(LinkMapFile(map), buffer, size);
}

int32_t GetExeFileUtf8(char* buffer, uint32_t size) {
  return GetModuleFileUtf8(nullptr, buffer, size);
}

int32_t GetModuleFileOfAddress(const void* address, char* buffer, uint32_t size) {
  if (!PrepareBuffer(buffer, size)) return -1;
  Dl_info info;
  link_map* map = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    // No loaded object holds the address: 0, not -1, and the buffer stays zeroed.
    return 0;
  }
  return CopyCanonicalPath(LinkMapFile(map), buffer, size);
}

void GetExeDirAndName(std::string* directory, std::string* name) {
  DirAndNameOf(true, directory, name);
}

void GetModuleDirAndName(std::string* directory, std::string* name) {
  DirAndNameOf(false, directory, name);
}

void GetCurrentDirUtf8(std::string* out) {
  out->clear();
  char buffer[kMaxPath];
  // ERANGE for a directory of more than 259 bytes.
  if (::getcwd(buffer, sizeof buffer) == nullptr) {
    RecordErrno(errno);
    return;
  }
  *out = buffer;
}

int32_t SetCurrentDirUtf8(const char* path) {
  if (path == nullptr) return -1;
  // The length is checked before chdir, so a path longer than 259 bytes never reaches the system.
  if (std::strlen(path) > kMaxPath - 1) {
    RecordErrno(ENAMETOOLONG);
    return -1;
  }
  if (::chdir(path) != 0) {
    RecordErrno(errno);
    return -1;
  }
  return 0;
}

void* FindProcAddress(void* module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  ::dlerror();
  void* address = ::dlsym(module, name);
  if (address == nullptr) {
    // dlsym gives a message, no code: a missing name is "no such entry".
    ::dlerror();
    lastLoadError.store(ENOENT);
  }
  return address;
}

int32_t GetLastLoadError() { return lastLoadError.load(); }
