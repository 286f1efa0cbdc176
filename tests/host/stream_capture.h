// What a function writes to a stream, caught in memory: for the forms that
// write to standard output as they make their text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace krohost {

// The octets `write(stream)` writes; "(no stream)" when none could be made.
template <class Write>
std::string CapturedOutput(Write&& write) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  if (stream == nullptr) return "(no stream)";
  write(stream);
  std::fclose(stream);
  std::string out(data, size);
  std::free(data);
  return out;
}

}  // namespace krohost
