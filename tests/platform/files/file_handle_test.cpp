/*
 * Exercises the locked file-handle layer on real files in a temporary directory: opening with
 * access and flag values, counted and whole-file reads, size queries and deletion on close. Each
 * test checks the returned status, what the FileHandle record holds afterwards and, for failures,
 * the errno that GetThreadErrorCode keeps for the calling thread. Several tests rely on a
 * FileHandle closing its stream when it goes out of scope, since content written inside a block is
 * read back only after the block ends.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/platform/files/temp_dir.h"
#include "platform/files/file_handle.h"
#include "platform/files/path_ops.h"
#include "platform/files/thread_error_code.h"

namespace {

// Reads a file through ReadWholeFileUtf8 and adds the path to the failure message when the status
// is not KRO_OK, so a failing call names the file.
std::string Read(const std::string& path) {
  std::vector<char> bytes;
  EXPECT_EQ(ReadWholeFileUtf8(path.c_str(), &bytes), KRO_OK) << path;
  return std::string(bytes.begin(), bytes.end());
}

TEST(FileHandleTest, OpenTable) {
  TempDir dir;
  const std::string file = dir.Write("f.txt", "data");
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string path;
    int32_t access;
    int32_t flags;
    kroStatus status;
    int32_t error;  // errno left in the thread's record, 0 when not checked
  };
  // A missing file maps to KRO_E_NO_VALUE, and so does a path with a missing or non-directory
  // component. Opening a directory maps to KRO_E_FAILED. Access values 0 and 4 are outside the
  // accepted ones.
  const Case cases[] = {
      {"read", file, KRO_FILE_READ, 0, KRO_OK, 0},
      {"read and write", file, KRO_FILE_READ_WRITE, 0, KRO_OK, 0},
      {"access 0", file, 0, 0, KRO_E_INVALID_ARG, 0},
      {"access 4", file, 4, 0, KRO_E_INVALID_ARG, 0},
      {"missing file", dir / "none.txt", KRO_FILE_READ, 0, KRO_E_NO_VALUE, ENOENT},
      {"missing directory", dir / "none/f.txt", KRO_FILE_READ, 0, KRO_E_NO_VALUE, ENOENT},
      {"file as directory", file + "/f.txt", KRO_FILE_READ, 0, KRO_E_NO_VALUE, ENOTDIR},
      {"create in missing directory", dir / "none/f.txt", KRO_FILE_WRITE, KRO_FILE_CREATE,
       KRO_E_NO_VALUE, ENOENT},
      {"directory for reading", dir / "sub", KRO_FILE_READ, 0, KRO_E_FAILED, EISDIR},
      {"directory for writing", dir / "sub", KRO_FILE_WRITE, 0, KRO_E_FAILED, EISDIR},
      {"create", dir / "new.txt", KRO_FILE_WRITE, KRO_FILE_CREATE, KRO_OK, 0},
  };
  for (const auto& c : cases) {
    FileHandle handle;
    EXPECT_EQ(OpenFileLocked(c.path, c.access, c.flags, &handle), c.status) << c.name;
    if (c.status == KRO_OK) {
      ASSERT_NE(handle.file, nullptr) << c.name;
      EXPECT_EQ(handle.path, c.path);
      // The descriptor behind an opened stream must carry FD_CLOEXEC, so it is not inherited by
      // programs started through exec.
      const int fdFlags = ::fcntl(::fileno(handle.file), F_GETFD);
      EXPECT_NE(fdFlags & FD_CLOEXEC, 0) << c.name << ": close-on-exec";
    } else {
      EXPECT_EQ(handle.file, nullptr) << c.name;
      EXPECT_EQ(handle.path, "") << c.name;
    }
    if (c.error != 0) {
      EXPECT_EQ(GetThreadErrorCode(), c.error) << c.name;
    }
    // Close returns KRO_OK both for an open record and for one that a failed open left empty.
    EXPECT_EQ(handle.Close(), KRO_OK);
  }
  FileHandle handle;
  EXPECT_EQ(OpenFileLocked(nullptr, KRO_FILE_READ, 0, &handle), KRO_E_INVALID_ARG);
  ASSERT_EQ(OpenFileLocked(file, KRO_FILE_READ, 0, &handle), KRO_OK);
  // The handle still holds the stream from the open just before, so a second open into the same
  // record is refused rather than replacing it.
  EXPECT_EQ(OpenFileLocked(file, KRO_FILE_READ, 0, &handle), KRO_E_INVALID_ARG)
      << "a record that holds a stream";
}

TEST(FileHandleTest, FlagsCreateTruncateAppend) {
  TempDir dir;
  const std::string path = dir / "f.txt";
  {
    FileHandle handle;
    ASSERT_EQ(OpenFileLocked(path, KRO_FILE_WRITE, KRO_FILE_CREATE, &handle), KRO_OK);
    std::fputs("hello", handle.file);
  }
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // umask has no read-only form, so it is set to 0 and restored at once to learn its value; with a
  // umask of 022 the expected mode is 0644.
  const mode_t umaskValue = ::umask(0);
  ::umask(umaskValue);
  EXPECT_EQ(info.st_mode & 0777, 0644u & ~umaskValue);
  EXPECT_EQ(Read(path), "hello");
  {
    FileHandle handle;
    ASSERT_EQ(OpenFileLocked(path, KRO_FILE_WRITE, KRO_FILE_APPEND, &handle), KRO_OK);
    std::fputs(" world", handle.file);
  }
  EXPECT_EQ(Read(path), "hello world");
  {
    FileHandle handle;
    // Opening for read and write with KRO_FILE_TRUNCATE cuts the eleven bytes to zero even though
    // nothing is written.
    ASSERT_EQ(OpenFileLocked(path, KRO_FILE_READ_WRITE, KRO_FILE_TRUNCATE, &handle), KRO_OK);
  }
  EXPECT_EQ(Read(path), "");
}

TEST(FileHandleTest, ReadCounts) {
  TempDir dir;
  const std::string four = dir.Write("four", "abcd");
  const std::string empty = dir.Write("empty", "");
  char buffer[16] = {};

  FileHandle handle;
  ASSERT_EQ(OpenFileLocked(four, KRO_FILE_READ, 0, &handle), KRO_OK);
  // count is both input and output: asking for 10 bytes from a 4-byte file reads the 4, sets count
  // to 4 and reports KRO_E_BAD_LENGTH.
  uint32_t count = 10;
  EXPECT_EQ(ReadOpenFileLocked(&handle, buffer, &count), KRO_E_BAD_LENGTH);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  // A second read at the end of the file reports KRO_E_EMPTY and leaves count as it was.
  count = 10;
  EXPECT_EQ(ReadOpenFileLocked(&handle, buffer, &count), KRO_E_EMPTY) << "at the end";
  EXPECT_EQ(count, 10u);
  count = 0;
  EXPECT_EQ(ReadOpenFileLocked(&handle, buffer, &count), KRO_E_INVALID_ARG);
  count = 1;
  EXPECT_EQ(ReadOpenFileLocked(&handle, nullptr, &count), KRO_E_INVALID_ARG);
  handle.Close();
  EXPECT_EQ(ReadOpenFileLocked(&handle, buffer, &count), KRO_E_INVALID_ARG) << "closed";

  ASSERT_EQ(OpenFileLocked(empty, KRO_FILE_READ, 0, &handle), KRO_OK);
  count = 10;
  EXPECT_EQ(ReadOpenFileLocked(&handle, buffer, &count), KRO_E_EMPTY);
  handle.Close();

  // A read error is a failure, not an empty file.
  ASSERT_EQ(OpenFileLocked(four, KRO_FILE_WRITE, 0, &handle), KRO_OK);
  // The handle was opened write-only, so the read fails at the descriptor with EBADF.
  count = 4;
  EXPECT_EQ(ReadOpenFileLocked(&handle, buffer, &count), KRO_E_FAILED);
  EXPECT_EQ(GetThreadErrorCode(), EBADF);
}

TEST(FileHandleTest, ShortReadsAreRetried) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer hands the bytes over in pieces; each read returns one piece.
  std::thread writer([&fifo] {
    // Opening a FIFO for writing without O_NONBLOCK waits until a reader opens it, so this thread
    // and the open below meet.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const char* piece : {"ab", "cde", "f"}) {
      ASSERT_EQ(::write(fd, piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
      ::usleep(20000);
    }
    ::close(fd);
  });
  FileHandle handle;
  ASSERT_EQ(OpenFileLocked(fifo, KRO_FILE_READ, 0, &handle), KRO_OK);
  char buffer[6] = {};
  uint32_t count = 6;
  // Six bytes are asked for but arrive as 2, 3 and 1 with 20 ms gaps, so the call succeeds only by
  // reading again until count is filled.
  EXPECT_EQ(ReadOpenFileLocked(&handle, buffer, &count), KRO_OK);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  writer.join();
}

TEST(FileHandleTest, WholeFileAndSize) {
  TempDir dir;
  // The file holds 70000 bytes, more than 65535, in a repeating pattern of i * 7 cut to a char, so
  // a misplaced chunk would change the content.
  std::string big(70000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const std::string bigPath = dir.Write("big", big);
  const std::string emptyPath = dir.Write("empty", "");
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);

  // bytes starts non-empty, so the test shows that reading an empty file, and failing on a missing
  // one, clears the output.
  std::vector<char> bytes = {'x'};
  EXPECT_EQ(ReadWholeFileUtf8(emptyPath.c_str(), &bytes), KRO_OK);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(Read(bigPath), big);
  bytes = {'x'};
  EXPECT_EQ(ReadWholeFileUtf8((dir / "none").c_str(), &bytes), KRO_E_NO_VALUE);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadWholeFileUtf8((dir / "sub").c_str(), &bytes), KRO_E_FAILED);
  EXPECT_EQ(ReadWholeFileUtf8(nullptr, &bytes), KRO_E_INVALID_ARG);
  const FileReadHook hook = &ReadWholeFileUtf8;
  EXPECT_EQ(hook(bigPath.c_str(), &bytes), KRO_OK);

  // size starts at 99, so a result of 0 proves the call wrote it.
  uint32_t size = 99;
  EXPECT_EQ(GetFileSizeUtf8(emptyPath.c_str(), &size), KRO_OK);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetFileSizeUtf8(bigPath.c_str(), &size), KRO_OK);
  EXPECT_EQ(size, 70000u);
  EXPECT_EQ(GetFileSizeUtf8((dir / "none").c_str(), &size), KRO_E_NO_VALUE);
  EXPECT_EQ(GetFileSizeUtf8(nullptr, &size), KRO_E_INVALID_ARG);

  // The building blocks: an empty file reads as nothing.
  FileHandle handle;
  ASSERT_EQ(OpenFileLocked(emptyPath, KRO_FILE_READ, 0, &handle), KRO_OK);
  ASSERT_EQ(GetOpenFileSizeLocked(&handle, &size), KRO_OK);
  bytes = {'x'};
  EXPECT_EQ(ReadWholeOpenFile(&handle, &bytes, &size), KRO_OK);
  EXPECT_TRUE(bytes.empty());
  handle.Close();
  EXPECT_EQ(GetOpenFileSizeLocked(&handle, &size), KRO_E_INVALID_ARG);
  EXPECT_EQ(ReadWholeOpenFile(&handle, &bytes, &size), KRO_E_INVALID_ARG);

  // A file that is shorter than announced.
  ASSERT_EQ(OpenFileLocked(bigPath, KRO_FILE_READ, 0, &handle), KRO_OK);
  // Asking for 80000 bytes of a 70000-byte file reports KRO_E_BAD_LENGTH, lowers asked to the
  // 70000 read and keeps those bytes.
  uint32_t asked = 80000;
  EXPECT_EQ(ReadWholeOpenFile(&handle, &bytes, &asked), KRO_E_BAD_LENGTH);
  EXPECT_EQ(asked, 70000u);
  EXPECT_EQ(bytes.size(), 70000u);
}

TEST(FileHandleTest, CloseDeletesOnRequest) {
  TempDir dir;
  const std::string keep = dir.Write("keep", "k");
  const std::string drop = dir.Write("drop", "d");
  {
    FileHandle handle;
    ASSERT_EQ(OpenFileLocked(drop, KRO_FILE_READ, 0, &handle), KRO_OK);
    // Setting the field before Close makes Close remove the file; Close also empties the record.
    handle.deleteOnClose = true;
    EXPECT_EQ(handle.Close(), KRO_OK);
    EXPECT_EQ(handle.file, nullptr);
    EXPECT_EQ(handle.path, "");
    EXPECT_EQ(handle.Close(), KRO_OK) << "closing twice";
  }
  EXPECT_FALSE(PathExists(drop.c_str(), nullptr));
  {
    // A FileObject closes when it goes out of scope and removes the file only if
    // SetDeleteOnClose(true) was called.
    FileObject object(keep.c_str(), KRO_FILE_READ, 0);
    ASSERT_EQ(object.Open(), KRO_OK);
    EXPECT_TRUE(object.IsReadable());
    EXPECT_FALSE(object.IsWritable());
  }
  EXPECT_TRUE(PathExists(keep.c_str(), nullptr)) << "a FileObject deletes only on request";
  {
    FileObject object(keep.c_str(), KRO_FILE_READ, 0);
    object.SetDeleteOnClose(true);
    ASSERT_EQ(object.Open(), KRO_OK);
  }
  EXPECT_FALSE(PathExists(keep.c_str(), nullptr)) << "closed when it ends";
}

}  // namespace
