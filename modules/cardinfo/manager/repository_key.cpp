// A repository entry's key: the entry counter and the hex text of its content hash.
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/core/hex_text.h"
#include "modules/cardinfo/manager/cif_manager.h"

namespace cardinfo {

kroStatus BytesToLowerHex(const uint8_t* data, unsigned length, std::string& out) {
  if (data == nullptr && length != 0) return KRO_E_INVALID_ARG;
  if (length == 0) {
    out.clear();
    return KRO_OK;
  }
  out = Krnl::HexOf(std::string_view(reinterpret_cast<const char*>(data), length),
                    Krnl::HexCase::kLower);
  return KRO_OK;
}

std::string MakeRepositoryKey(int64_t counter, const std::string& hash) {
  return (counter < 10 ? "00" : "0") + std::to_string(counter) + "_" + hash;
}

}  // namespace cardinfo
