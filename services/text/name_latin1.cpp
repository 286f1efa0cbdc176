/*
 * Converts UTF-8 to Latin-1 in one pass, holding each space back until a later character shows it
 * is not trailing.
 */
#include "services/text/name_latin1.h"

#include <cstdint>

#include "kernel/core/utf8_decode.h"

namespace kroServices {

std::string NameToLatin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool pendingSpace = false;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    size_t length = Krnl::DecodeUtf8At(utf8, i, cp);
    if (length == 0) {  // a malformed sequence: one byte, shown as "?"
      cp = '?';
      length = 1;
    }
    i += length;
    if (cp == ' ') {
      // Only U+0020 collapses: "  a  b " gives "a b".
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
  }
  return out;
}

}  // namespace kroServices
