#include "launcher/app/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/thread_error_code.h"

const char kSingleInstanceName[] =
    "Global\\"
    "Kv7RmQ2xTz9NcLw4HpB8sYd3JfG6aUe1VoXi5MnZkW0qCtEr2PbHy8LsDg4FjAu7TnOw3IcRz6"
    "Mx1KvQe9SpYh5BdNl0GtJw3Ra"
    "_AC";
static_assert(sizeof kSingleInstanceName - 1 == 109, "the instance name has 109 characters");

namespace {

constexpr char kGlobalPrefix[] = "Global\\";

bool IsPrivateUserDirectory(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool LockFolder(std::string* folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    *folder = runtime;
    return true;
  }
  // Without a runtime folder: one of the user's own under /tmp, which nobody
  // else may have made for us.
  *folder = "/tmp/kro-" + std::to_string(::getuid());
  if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
    RecordErrno(errno);
    return false;
  }
  if (!IsPrivateUserDirectory(*folder)) {
    RecordErrno(EACCES);
    return false;
  }
  return true;
}

}  // namespace

static_assert(sizeof kGlobalPrefix - 1 == 7);

bool SingleInstanceLockPath(std::string* path) {
  std::string folder;
  if (!LockFolder(&folder)) return false;
  *path = folder + "/" + (kSingleInstanceName + (sizeof kGlobalPrefix - 1)) + ".lock";
  return true;
}

CkroGlobalMutex::~CkroGlobalMutex() { Close(); }

void CkroGlobalMutex::Close() {
  if (handle >= 0) ::close(handle);
  handle = -1;
}

kroStatus CkroGlobalMutex::Acquire() {
  if (handle >= 0) return KRO_OK;
  std::string path;
  if (!SingleInstanceLockPath(&path)) return KRO_E_FAILED;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    RecordErrno(errno);
    return KRO_E_FAILED;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    RecordErrno(errno);
    ::close(fd);
    return KRO_E_FAILED;
  }
  handle = fd;
  return KRO_OK;
}
