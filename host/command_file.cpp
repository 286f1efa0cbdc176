#include "host/command_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/cert_reader.h"

namespace krohost {

namespace {

bool Fail(const std::string& path, int error) {
  std::fprintf(stderr, "kro-host: %s: %s\n", path == "-" ? "standard input" : path.c_str(),
               std::strerror(error));
  return false;
}

}  // namespace

bool ReadCommandFile(const std::string& path, std::string* out) {
  out->clear();
  const bool isStdin = path == "-";
  const int fd = isStdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(path, errno);
  // A directory opens for reading; say so instead of reading nothing.
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    if (!isStdin) close(fd);
    return Fail(path, EISDIR);
  }
  char buffer[1 << 16];
  int error = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n > 0) {
      out->append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (!isStdin) close(fd);
  if (error != 0) {
    out->clear();
    return Fail(path, error);
  }
  return true;
}

bool ReadInputFile(const std::string& path, const std::vector<std::string>& labels,
                   std::string* out) {
  std::string bytes;
  if (!ReadCommandFile(path, &bytes)) return false;
  *out = CertificateInput(bytes, labels);
  return true;
}

}  // namespace krohost
