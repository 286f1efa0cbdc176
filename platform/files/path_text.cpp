/*
 * Splits paths at the last separator of either kind, and normalises them by splitting on
 * backslashes, rejoining with "/", then splitting on "/" and rejoining again.
 */
#include "platform/files/path_text.h"

#include <cstring>
#include <list>

#include "platform/text/string_convert.h"

void SplitPath(const std::string& path, std::string* directory, std::string* name) {
  directory->clear();
  name->clear();
  if (path.empty()) return;
  const size_t separator = path.find_last_of("/\\");
  // Examples: "/usr/lib/x.so" gives "/usr/lib" and "x.so"; "/x" gives "" and "x"; "file" gives
  // nothing.
  if (separator == std::string::npos) return;
  if (separator > 0) *directory = path.substr(0, separator);
  if (separator + 1 < path.size()) *name = path.substr(separator + 1);
}

namespace {

std::string JoinPieces(const std::list<std::string>& pieces) {
  std::string joined;
  for (const auto& piece : pieces) {
    if (!joined.empty()) joined.push_back('/');
    joined += piece;
  }
  return joined;
}

}  // namespace

kroStatus NormalizePath(const char* path, std::string* out) {
  if (path == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  std::list<std::string> pieces;
  const std::string text(path);
  // Keeps the uint32_t length passed to SplitString from being cut.
  if (text.size() > UINT32_MAX) return KRO_E_INVALID_ARG;
  SplitString(text.data(), static_cast<uint32_t>(text.size()), '\\', &pieces);
  const std::string once = JoinPieces(pieces);
  SplitString(once.data(), static_cast<uint32_t>(once.size()), '/', &pieces);
  *out = JoinPieces(pieces);
  return KRO_OK;
}
