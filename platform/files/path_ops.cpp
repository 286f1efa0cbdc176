/*
 * Wraps stat, rmdir, unlink, mkdir and chmod to give path types, deletion, private directories and
 * ownership checks, mapping errno to status codes and recording it in the thread's error record.
 * Only GetPathTypeLocked and DeletePathLocked take FileLock; the other functions call the system
 * directly. CreateDirectoryUtf8 learns why ApplyDirectoryAcl failed by reading back the errno that
 * ApplyDirectoryAcl recorded.
 */
#include "platform/files/path_ops.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_lock.h"
#include "platform/files/thread_error_code.h"

namespace {

// Records a failed directory or mode change and gives its status.
kroStatus RecordedPathError(int error) {
  RecordErrno(error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return KRO_E_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return KRO_E_ACCESS_DENIED;
    case EEXIST:
      return KRO_E_EXISTS;
    default:
      return KRO_E_FAILED;
  }
}

// Ownership is the effective user's: the one whose files this process makes.
kroStatus OwnerStatus(const struct stat& info) {
  return info.st_uid == ::geteuid() ? KRO_OK : KRO_E_ACCESS_DENIED;
}

}  // namespace

kroStatus GetPathType(const char* path, int32_t* type) {
  if (path == nullptr || type == nullptr) return KRO_E_INVALID_ARG;
  struct stat info;
  // Any stat failure, an absent path included, is KRO_E_FAILED.
  if (::stat(path, &info) != 0) {
    RecordErrno(errno);
    return KRO_E_FAILED;
  }
  *type = S_ISDIR(info.st_mode) ? KRO_PATH_DIRECTORY : KRO_PATH_FILE;
  return KRO_OK;
}

kroStatus GetPathTypeLocked(const char* path, int32_t* type) {
  EventMutexGuard guard(FileLock());
  return GetPathType(path, type);
}

bool PathExists(const char* path, int32_t* type) {
  int32_t local = 0;
  // A local stands in for a NULL type, so GetPathType is not refused for it.
  return path != nullptr && GetPathTypeLocked(path, type != nullptr ? type : &local) == KRO_OK;
}

kroStatus DeletePath(const char* path) {
  if (path == nullptr) return KRO_E_INVALID_ARG;
  // rmdir is tried first; only ENOTDIR leads on to unlink, so an absent path or a non-empty
  // directory ends here as KRO_E_FAILED, and both errnos are recorded, the unlink's last.
  if (::rmdir(path) == 0) return KRO_OK;
  const int dirError = errno;
  RecordErrno(dirError);
  if (dirError != ENOTDIR) return KRO_E_FAILED;
  if (::unlink(path) == 0) return KRO_OK;
  const int fileError = errno;
  RecordErrno(fileError);
  switch (fileError) {
    case ENOENT:
    case ENOTDIR:
      // rmdir saw something that was not a directory, so ENOENT here means the entry vanished in
      // between.
      return KRO_E_NO_VALUE;
    case EROFS:
      return KRO_E_DECODE;
    default:
      return KRO_E_FAILED;
  }
}

kroStatus DeletePathLocked(const char* path) {
  EventMutexGuard guard(FileLock());
  return DeletePath(path);
}

int32_t ApplyDirectoryAcl(const char* path) {
  if (path == nullptr) return -1;
  // Exactly 0700: the umask may have taken bits away, never added any.
  if (::chmod(path, S_IRWXU) != 0) {
    RecordErrno(errno);
    return -1;
  }
  return 0;
}

kroStatus RestrictToOwner(const char* path) {
  if (path == nullptr) return KRO_E_INVALID_ARG;
  struct stat info;
  int error = 0;
  if (::stat(path, &info) != 0) {
    error = errno;
  } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
             ::chmod(path, info.st_mode & S_IRWXU) != 0) {
    error = errno;
  }
  // Errors are recorded only here, through RecordedPathError, for both the stat and the chmod.
  if (error == 0) return KRO_OK;
  return RecordedPathError(error);
}

kroStatus CheckOwnEntry(const char* path) {
  if (path == nullptr) return KRO_E_INVALID_ARG;
  struct stat info;
  if (::lstat(path, &info) != 0) {
    const int error = errno;
    // An absent entry counts as usable and records no error.
    if (error == ENOENT) return KRO_OK;
    RecordErrno(error);
    return KRO_E_FAILED;
  }
  return OwnerStatus(info);
}

kroStatus CheckOwnFile(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    RecordErrno(errno);
    return KRO_E_FAILED;
  }
  return OwnerStatus(info);
}

kroStatus CreateDirectoryUtf8(const char* path, bool withoutAcl) {
  if (path == nullptr) return KRO_E_INVALID_ARG;
  int error = 0;
  // The umask can only take bits from either mode, which is why the private case sets 0700 again
  // afterwards.
  if (::mkdir(path, withoutAcl ? 0777 : S_IRWXU) != 0) {
    error = errno;
  } else if (!withoutAcl && ApplyDirectoryAcl(path) != 0) {
    // The directory stays; the failure of its mode is what is reported.
    error = GetThreadErrorCode();
  }
  if (error == 0) return KRO_OK;
  return RecordedPathError(error);
}
