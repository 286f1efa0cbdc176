/*
 * Reads a command's file or standard input through one loop. ReadCommandFileInPieces opens the
 * file, refuses a directory or an oversized regular file from fstat, then reads 64 KiB pieces into
 * a callback, counting bytes so a pipe is cut off at the limit. ReadCommandFile gathers the pieces
 * into a string, and ReadInputFile applies the module input limit before CertificateInput. Each
 * failure prints one line on standard error and returns false.
 */
#include "host/command_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/input_doors.h"
#include "host/visible_text.h"

namespace krohost {

namespace {

bool Fail(const std::string& path, int error) {
  std::fprintf(stderr, "kro-host: %s: %s\n", ShownFileName(path).c_str(), std::strerror(error));
  return false;
}

bool TooLarge(const std::string& path, uint64_t limit) {
  std::fprintf(stderr, "kro-host: %s: larger than %llu bytes, the most a module takes\n",
               ShownFileName(path).c_str(), static_cast<unsigned long long>(limit));
  return false;
}

}  // namespace

bool ReadCommandFileInPieces(const std::string& path, uint64_t limit,
                             const std::function<void(const char*, size_t)>& take,
                             const std::function<void(uint64_t)>& sized) {
  const bool isStdin = path == "-";
  const int fd = isStdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // errno here is the one left by open.
  if (fd < 0) return Fail(path, errno);
  // A directory opens for reading; say so instead of reading nothing.
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    // Standard input is never closed; only a descriptor opened here is.
    if (!isStdin) close(fd);
    return Fail(path, EISDIR);
  }
  if (known && S_ISREG(info.st_mode)) {
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > limit) {
      if (!isStdin) close(fd);
      return TooLarge(path, limit);
    }
    if (sized) sized(size);
  }
  char buffer[1 << 16];
  uint64_t total = 0;
  int error = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n > 0) {
      total += static_cast<uint64_t>(n);
      // A pipe, or a file that grew after its size was read.
      if (total > limit) break;
      take(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (!isStdin) close(fd);
  if (error != 0) return Fail(path, error);
  return total > limit ? TooLarge(path, limit) : true;
}

bool ReadCommandFile(const std::string& path, std::string* out, uint64_t limit) {
  out->clear();
  const bool read = ReadCommandFileInPieces(
      path, limit, [out](const char* piece, size_t n) { out->append(piece, n); },
      [out](uint64_t size) { out->reserve(static_cast<size_t>(size)); });
  // A failed read leaves `out` empty, not partly filled.
  if (!read) out->clear();
  return read;
}

bool ReadInputFile(const std::string& path, std::span<const std::string_view> labels,
                   std::string* out, InputLayout* layout) {
  std::string bytes;
  if (!ReadCommandFile(path, &bytes, kModuleInputLimit)) return false;
  *out = CertificateInput(std::move(bytes), labels, layout);
  return true;
}

}  // namespace krohost
