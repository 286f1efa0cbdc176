// Helpers for checking console boxes.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// Characters (UTF-8 code points) of a line.
inline size_t CodePoints(const std::string& line) {
  size_t count = 0;
  for (unsigned char c : line) count += (c & 0xC0) != 0x80;
  return count;
}

// Lines split at line feeds; a final line feed opens no line.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
