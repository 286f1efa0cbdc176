// Preloaded into the configuration program to play a second start that wins
// the race for the very first start: when the program makes the folder that
// holds $KRO_TEST_RACE_LOCK, the folder is made and that lock file locked
// just before the program's own mkdir runs, as another instance starting at
// the same moment would. The lock is held until the process ends.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using MkDir = int (*)(const char*, mode_t);

bool IsLockFolder(const char* path) {
  const char* lock = std::getenv("KRO_TEST_RACE_LOCK");
  if (lock == nullptr || path == nullptr) return false;
  const char* slash = std::strrchr(lock, '/');
  return slash != nullptr && std::string(lock, slash) == path;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int mkdir(const char* path, mode_t mode) {
  static const auto real = reinterpret_cast<MkDir>(::dlsym(RTLD_NEXT, "mkdir"));
  if (IsLockFolder(path) && real(path, S_IRWXU) == 0) {
    const int fd = ::open(std::getenv("KRO_TEST_RACE_LOCK"), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) (void)::flock(fd, LOCK_EX | LOCK_NB);  // kept open: the other start runs on
  }
  return real(path, mode);
}
