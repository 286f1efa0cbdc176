/*
 * Opens files with POSIX open from access codes and flag bits, refuses directories, and wraps the
 * descriptor in a stdio stream kept in FileHandle together with its path. Reads and size queries
 * go straight to that descriptor through fileno, and reads are retried after short and interrupted
 * calls. The functions ending in Locked and FileHandle::Close take the re-entrant FileLock and
 * check arguments before calling the unchecked cores. FileObject keeps its path and codes until
 * Open and copies its delete-on-close setting into the handle only there, so SetDeleteOnClose has
 * to come before Open.
 */
#include "platform/files/file_handle.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_lock.h"
#include "platform/files/path_ops.h"
#include "platform/files/thread_error_code.h"

namespace {

// The largest value a uint32_t size can hold; GetOpenFileSize refuses anything longer.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;

// The fdopen mode has to match the descriptor's access; fdopen neither creates nor truncates, so
// O_CREAT and O_TRUNC alone decide that. Any code but 1 or 2 lands in the read-write modes, which
// is sound only because OpenFileUtf8 has rejected other codes first.
const char* StreamMode(int32_t access, bool append) {
  switch (access) {
    case KRO_FILE_READ:
      return "rb";
    case KRO_FILE_WRITE:
      return append ? "ab" : "wb";
    default:
      return append ? "a+b" : "r+b";
  }
}

}  // namespace

FileHandle::FileHandle()
    : recordSize(static_cast<uint32_t>(sizeof(FileHandle))),
      file(nullptr),
      path(),
      deleteOnClose(false) {}

FileHandle::~FileHandle() {
  if (file != nullptr) Close();
}

kroStatus FileHandle::Close() {
  EventMutexGuard guard(FileLock());
  if (file != nullptr) {
    // A failing fclose is only recorded; the stream is gone either way, so file is still reset and
    // Close still returns KRO_OK.
    if (std::fclose(file) != 0) RecordErrno(errno);
    file = nullptr;
    // Deletion needs the stored path, so it has to come before path.clear(); DeletePathLocked
    // takes FileLock again, which works because the lock is re-entrant.
    if (deleteOnClose) DeletePathLocked(path.c_str());
  }
  path.clear();
  return KRO_OK;
}

// Takes no lock itself; the Locked overloads wrap it.
kroStatus OpenFileUtf8(const char* path, int32_t access, int32_t flags, FileHandle* file) {
  if (path == nullptr || file == nullptr || file->file != nullptr) return KRO_E_INVALID_ARG;
  int openFlags = O_CLOEXEC;
  switch (access) {
    case KRO_FILE_READ:
      openFlags |= O_RDONLY;
      break;
    case KRO_FILE_WRITE:
      openFlags |= O_WRONLY;
      break;
    case KRO_FILE_READ_WRITE:
      openFlags |= O_RDWR;
      break;
    default:
      return KRO_E_INVALID_ARG;
  }
  const bool append = (flags & KRO_FILE_APPEND) != 0;
  // Only these three bits count; flags 0xA (create and append) with write access gives O_WRONLY |
  // O_CREAT | O_APPEND, and StreamMode then picks "ab".
  if ((flags & KRO_FILE_CREATE) != 0) openFlags |= O_CREAT;
  if ((flags & KRO_FILE_TRUNCATE) != 0) openFlags |= O_TRUNC;
  if (append) openFlags |= O_APPEND;

  int fd;
  // A signal can interrupt open, so the call is repeated until it fails for another reason.
  do {
    // The mode 0644, less the umask, only matters when O_CREAT makes a new file.
    fd = ::open(path, openFlags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    RecordErrno(error);
    if (error == ENOMEM) return KRO_E_NO_MEMORY;
    // A missing file or a missing directory on the path is "no value"; every other errno is a
    // plain failure.
    return error == ENOENT || error == ENOTDIR ? KRO_E_NO_VALUE : KRO_E_FAILED;
  }
  // A directory opens read-only on Linux; it is no file to read.
  struct stat info;
  // The check runs on the descriptor, not the path, so it applies to the object that was actually
  // opened.
  if (::fstat(fd, &info) != 0) {
    RecordErrno(errno);
    ::close(fd);
    return KRO_E_FAILED;
  }
  if (S_ISDIR(info.st_mode)) {
    RecordErrno(EISDIR);
    ::close(fd);
    return KRO_E_FAILED;
  }
  FILE* stream = ::fdopen(fd, StreamMode(access, append));
  if (stream == nullptr) {
    const int error = errno;
    RecordErrno(error);
    ::close(fd);
    return error == ENOMEM ? KRO_E_NO_MEMORY : KRO_E_FAILED;
  }
  // The path is copied before the stream is stored, so a throwing copy leaves file NULL and the
  // record unopened; fclose then closes the descriptor as well.
  try {
    file->path = path;
  } catch (const std::bad_alloc&) {
    std::fclose(stream);
    return KRO_E_NO_MEMORY;
  } catch (const std::exception&) {
    std::fclose(stream);
    return KRO_E_FAILED;
  }
  file->file = stream;
  return KRO_OK;
}

kroStatus OpenFileLocked(const char* path, int32_t access, int32_t flags, FileHandle* file) {
  EventMutexGuard guard(FileLock());
  if (path == nullptr || file == nullptr || file->file != nullptr) return KRO_E_INVALID_ARG;
  return OpenFileUtf8(path, access, flags, file);
}

kroStatus OpenFileLocked(const std::string& path, int32_t access, int32_t flags,
                         FileHandle* file) {
  return OpenFileLocked(path.c_str(), access, flags, file);
}

// Unchecked core: file, its stream, buffer and count must be valid, as ReadOpenFileLocked ensures.
// Asking for 100 bytes with 60 left gives one read of 60, then a read of 0 that ends the loop,
// KRO_E_BAD_LENGTH and *count 60.
kroStatus ReadOpenFile(FileHandle* file, void* buffer, uint32_t* count) {
  const int fd = ::fileno(file->file);
  auto* bytes = static_cast<char*>(buffer);
  const uint32_t wanted = *count;
  uint32_t done = 0;
  while (done < wanted) {
    const ssize_t n = ::read(fd, bytes + done, wanted - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RecordErrno(errno);
      *count = done;
      return KRO_E_FAILED;
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  // Returns before *count is written, so a read at the end of the file leaves the caller's count
  // as it was.
  if (done == 0) return KRO_E_EMPTY;
  *count = done;
  return done < wanted ? KRO_E_BAD_LENGTH : KRO_OK;
}

kroStatus ReadOpenFileLocked(FileHandle* file, void* buffer, uint32_t* count) {
  EventMutexGuard guard(FileLock());
  // A count of 0 is refused here; ReadWholeOpenFile handles it before calling.
  if (file == nullptr || file->file == nullptr || buffer == nullptr || count == nullptr ||
      *count == 0) {
    return KRO_E_INVALID_ARG;
  }
  return ReadOpenFile(file, buffer, count);
}

kroStatus ReadWholeOpenFile(FileHandle* file, std::vector<char>* out, uint32_t* count) {
  if (file == nullptr || file->file == nullptr || out == nullptr || count == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  try {
    out->clear();
    // Nothing is read for a count of 0, so an empty file never reaches the KRO_E_EMPTY path.
    if (*count == 0) return KRO_OK;
    out->resize(*count);
  } catch (const std::exception&) {
    return KRO_E_NO_MEMORY;
  }
  const kroStatus status = ReadOpenFileLocked(file, out->data(), count);
  if (status == KRO_E_EMPTY) {
    out->clear();
  } else if (*count < out->size()) {
    out->resize(*count);
  }
  return status;
}

kroStatus GetOpenFileSize(FileHandle* file, uint32_t* size) {
  struct stat info;
  if (::fstat(::fileno(file->file), &info) != 0) {
    RecordErrno(errno);
    return KRO_E_FAILED;
  }
  // A size of 4294967295 is accepted; 4294967296 gives KRO_E_BAD_LENGTH and leaves *size
  // untouched.
  if (static_cast<uint64_t>(info.st_size) > kMaxFileSize) return KRO_E_BAD_LENGTH;
  *size = static_cast<uint32_t>(info.st_size);
  return KRO_OK;
}

kroStatus GetOpenFileSizeLocked(FileHandle* file, uint32_t* size) {
  EventMutexGuard guard(FileLock());
  if (file == nullptr || file->file == nullptr || size == nullptr) return KRO_E_INVALID_ARG;
  return GetOpenFileSize(file, size);
}

kroStatus GetFileSizeUtf8(const char* path, uint32_t* size) {
  if (path == nullptr || size == nullptr) return KRO_E_INVALID_ARG;
  // The FileObject closes the file when it goes out of scope on every return.
  FileObject object(path, KRO_FILE_READ, 0);
  const kroStatus opened = object.Open();
  if (opened != KRO_OK) return opened;
  // Any failure to get the size, including one of 4 GiB or more, is reported as KRO_E_DECODE.
  if (GetOpenFileSizeLocked(object.Handle(), size) != KRO_OK) return KRO_E_DECODE;
  return KRO_OK;
}

kroStatus ReadWholeFileUtf8(const char* path, std::vector<char>* bytes) {
  if (path == nullptr || bytes == nullptr) return KRO_E_INVALID_ARG;
  bytes->clear();
  FileHandle file;
  kroStatus status = OpenFileLocked(path, KRO_FILE_READ, 0, &file);
  if (status != KRO_OK) return status;
  uint32_t size = 0;
  status = GetOpenFileSizeLocked(&file, &size);
  // Only as many bytes as the size taken at this moment are read; a file that shrank in between
  // gives KRO_E_BAD_LENGTH.
  if (status == KRO_OK) status = ReadWholeOpenFile(&file, bytes, &size);
  file.Close();
  // Every failure, a short read included, leaves bytes empty; an empty file reaches here with
  // KRO_OK and nothing read.
  if (status != KRO_OK) bytes->clear();
  return status;
}

// A NULL path becomes an empty one, which Open then fails to open (open reports ENOENT, so
// KRO_E_NO_VALUE).
FileObject::FileObject(const char* pathText, int32_t accessCode, int32_t flagBits)
    : access(accessCode),
      flags(flagBits),
      handle(),
      path(pathText != nullptr ? pathText : ""),
      readable(false),
      writable(false),
      deleteOnClose(false) {}

// Close on a handle that was never opened only empties its path.
FileObject::~FileObject() { handle.Close(); }

kroStatus FileObject::Open() {
  const kroStatus status = OpenFileLocked(path.c_str(), access, flags, &handle);
  if (status != KRO_OK) return status;
  // Set only after a successful open; access 3 makes the object both readable and writable.
  readable = access == KRO_FILE_READ || access == KRO_FILE_READ_WRITE;
  writable = access == KRO_FILE_WRITE || access == KRO_FILE_READ_WRITE;
  handle.deleteOnClose = deleteOnClose;
  return KRO_OK;
}
