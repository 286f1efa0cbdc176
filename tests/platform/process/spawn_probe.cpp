// Started by the spawn tests: writes what it inherited to the file named by
// KRO_PROBE_OUT (through a temporary file and a rename, so the test never sees
// half of it): its arguments, its signal mask and ignored signals, its open
// descriptors and the variable KRO_PROBE_MARK.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("KRO_PROBE_OUT");
  if (out == nullptr) return 2;
  std::string text;
  text += "argc=" + std::to_string(argc) + "\n";
  for (int i = 0; i < argc; ++i) text += std::string("arg=") + argv[i] + "\n";
  {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) text += line + "\n";
    }
  }
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return 3;
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    if (std::atoi(entry->d_name) == ::dirfd(fds)) continue;
    text += std::string("fd=") + entry->d_name + "\n";
  }
  ::closedir(fds);
  const char* mark = std::getenv("KRO_PROBE_MARK");
  text += std::string("mark=") + (mark != nullptr ? mark : "(unset)") + "\n";

  const std::string temporary = std::string(out) + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return 4;
  std::fputs(text.c_str(), file);
  if (std::fclose(file) != 0) return 5;
  return std::rename(temporary.c_str(), out) == 0 ? 0 : 6;
}
