// The file record and its operations: open with access codes and flag bits,
// read, size, close with delete-on-close, and reading a whole file by path.
//
// Paths are UTF-8 and go to the system as they are. Every descriptor is opened
// close-on-exec. Failed system calls leave their errno in the calling thread's
// ErrorRecord (GetThreadErrorCode reads it back).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/runtime/kro_status.h"

// Fills `bytes` with the whole content of the UTF-8 path; callers treat any
// result but KRO_OK as "no file".
using FileReadHook = kroStatus (*)(const char* path, std::vector<char>* bytes);

// Access codes.
inline constexpr int32_t KRO_FILE_READ = 1;
inline constexpr int32_t KRO_FILE_WRITE = 2;
inline constexpr int32_t KRO_FILE_READ_WRITE = 3;
// Flag bits; other bits have no effect.
inline constexpr int32_t KRO_FILE_CREATE = 0x2;
inline constexpr int32_t KRO_FILE_TRUNCATE = 0x4;
inline constexpr int32_t KRO_FILE_APPEND = 0x8;

struct FileHandle {
  FileHandle();
  // Closes an open file as Close does (delete-on-close included).
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Under the file lock: closes the stream, deletes the path when
  // `deleteOnClose` is set, empties the path. Always KRO_OK.
  kroStatus Close();

  uint32_t recordSize;  // sizeof(FileHandle)
  FILE* file;           // NULL while closed
  std::string path;     // the path it was opened with
  bool deleteOnClose;
};

// Opens `path` (mode 0644 when created) and attaches a stream. A directory is
// refused. KRO_E_INVALID_ARG for a NULL path or record, an access code other
// than 1-3, or a record that already holds a stream; KRO_E_NO_VALUE when the
// file or a directory on its path does not exist; KRO_E_NO_MEMORY when memory
// for the descriptor, the stream or the kept path runs out; else KRO_E_FAILED
// or KRO_OK.
kroStatus OpenFileUtf8(const char* path, int32_t access, int32_t flags, FileHandle* file);
kroStatus OpenFileLocked(const char* path, int32_t access, int32_t flags, FileHandle* file);
kroStatus OpenFileLocked(const std::string& path, int32_t access, int32_t flags,
                         FileHandle* file);

// Reads up to `*count` bytes, retrying short reads until that many have come
// or the file ends. A read error: KRO_E_FAILED with `*count` the bytes read
// before it. Nothing read at the end of the file: KRO_E_EMPTY, `*count`
// unchanged. Fewer bytes than asked: KRO_E_BAD_LENGTH with `*count` := those.
kroStatus ReadOpenFile(FileHandle* file, void* buffer, uint32_t* count);
// Under the lock; KRO_E_INVALID_ARG without stream, buffer or count.
kroStatus ReadOpenFileLocked(FileHandle* file, void* buffer, uint32_t* count);
// `out` := `*count` bytes of the file (shortened to what was read). A count
// of 0 gives an empty `out` and KRO_OK, so an empty file reads as nothing.
kroStatus ReadWholeOpenFile(FileHandle* file, std::vector<char>* out, uint32_t* count);

// KRO_E_BAD_LENGTH for 4 GiB or more.
kroStatus GetOpenFileSize(FileHandle* file, uint32_t* size);
kroStatus GetOpenFileSizeLocked(FileHandle* file, uint32_t* size);
// Opens the path for reading to learn its size: the open's failure, or
// KRO_E_DECODE when the size cannot be had.
kroStatus GetFileSizeUtf8(const char* path, uint32_t* size);

// A FileReadHook: open for reading, size, read whole, close. `bytes` is
// replaced, and left empty on failure; an empty file gives KRO_OK.
kroStatus ReadWholeFileUtf8(const char* path, std::vector<char>* bytes);

// An opener that closes its file when it ends.
class FileObject {
 public:
  FileObject(const char* path, int32_t access, int32_t flags);
  ~FileObject();
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  kroStatus Open();
  FileHandle* Handle() { return &handle; }
  bool IsReadable() const { return readable; }
  bool IsWritable() const { return writable; }
  void SetDeleteOnClose(bool on) { deleteOnClose = on; }

 private:
  int32_t access;
  int32_t flags;
  FileHandle handle;
  std::string path;
  bool readable;
  bool writable;
  bool deleteOnClose;
};
