// Stand-in of the client's launcher "kroLauncher": records how it was started
// (its arguments, then its environment, one per line) in
// "<its directory>/kroLauncher.record" and ends.
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 2;
  std::string path(self, static_cast<size_t>(length));
  path = path.substr(0, path.rfind('/')) + "/kroLauncher.record";
  const std::string temporary = path + ".part";
  FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) return 2;
  for (int i = 0; i < argc; ++i) std::fprintf(out, "arg=%s\n", argv[i]);
  for (char** entry = environ; *entry != nullptr; ++entry) std::fprintf(out, "env=%s\n", *entry);
  // Descriptors the starter might have leaked, beyond 0, 1 and 2.
  int open = 0;
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != ::fileno(out) && ::fcntl(fd, F_GETFD) != -1) ++open;
  }
  std::fprintf(out, "open_descriptors=%d\n", open);
  std::fclose(out);
  return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 2;
}
