#include "launcher/app/single_instance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
static_assert(sizeof kGlobalPrefix - 1 == 7);

}  // namespace

std::string SingleInstanceLockPath(const std::string& folder) {
  return folder + "/" + (kSingleInstanceName + (sizeof kGlobalPrefix - 1)) + ".lock";
}

CkroGlobalMutex::~CkroGlobalMutex() { Close(); }

void CkroGlobalMutex::Close() {
  if (handle >= 0) ::close(handle);
  handle = -1;
}

kroStatus CkroGlobalMutex::Acquire(const std::string& folder) {
  if (handle >= 0) return KRO_OK;
  const std::string path = SingleInstanceLockPath(folder);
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
    const int error = errno;
    RecordErrno(error);
    ::close(fd);
    return error == EWOULDBLOCK ? KRO_E_EXISTS : KRO_E_FAILED;
  }
  handle = fd;
  return KRO_OK;
}
