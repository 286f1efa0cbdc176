#include "launcher/app/single_instance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/files/path_ops.h"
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

// Removes a lock file (or a symbolic link in its place) that another user
// planted while the folder was open to others: their lock must not keep this
// user's program from starting. The folder is the user's own, so the entry
// can go and a new one takes its place.
kroStatus RemoveForeignEntry(const std::string& path) {
  const kroStatus owned = CheckOwnEntry(path.c_str());
  if (owned != KRO_E_ACCESS_DENIED) return owned;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    RecordErrno(errno);
    return KRO_E_FAILED;
  }
  return KRO_OK;
}

// Opens the user's own lock file, made when absent. A read-only home keeps
// an existing one usable: flock needs no write access.
kroStatus OpenOwnLockFile(const std::string& path, int* out) {
  // A second round when the file opened turned out to be another user's.
  for (int round = 0; round < 2; ++round) {
    const kroStatus cleared = RemoveForeignEntry(path);
    if (cleared != KRO_OK) return KRO_E_FAILED;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EROFS) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      RecordErrno(errno);
      return KRO_E_FAILED;
    }
    const kroStatus owned = CheckOwnFile(fd);
    if (owned == KRO_OK) {
      *out = fd;
      return KRO_OK;
    }
    ::close(fd);
    if (owned != KRO_E_ACCESS_DENIED) return KRO_E_FAILED;
  }
  return KRO_E_FAILED;
}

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
  int fd = -1;
  const kroStatus opened = OpenOwnLockFile(path, &fd);
  if (opened != KRO_OK) return opened;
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
