/*
 * Turns bytes into lower-case hex text and builds repository keys from an entry counter and a hash
 * text.
 */
#include <cstdint>
#include <string>

#include "modules/cardinfo/manager/cif_manager.h"

namespace cardinfo {

kroStatus BytesToLowerHex(const uint8_t* data, unsigned length, std::string& out) {
  if (data == nullptr && length != 0) return KRO_E_INVALID_ARG;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(static_cast<size_t>(length) * 2);
  for (unsigned i = 0; i < length; ++i) {
    // High nibble first: byte 0xA7 gives indices 10 and 7, so 'a' then '7'.
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 0x0F]);
  }
  out.swap(text);
  return out.size() == static_cast<size_t>(length) * 2 ? KRO_OK : KRO_E_FAILED;
}

std::string MakeRepositoryKey(int64_t counter, const std::string& hash) {
  // Counter 7 gives "007_", 42 gives "042_", 123 gives "0123_", each followed by the hash text.
  return (counter < 10 ? "00" : "0") + std::to_string(counter) + "_" + hash;
}

}  // namespace cardinfo
