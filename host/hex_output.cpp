#include "host/hex_output.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kernel/core/hex_text.h"

namespace krohost {

void WriteHexText(std::string_view octets, std::FILE* stream) {
  // 64 KiB of octets a piece: few writes of a large value, little memory.
  constexpr size_t kPiece = 64 * 1024;
  std::string hex(2 * std::min(kPiece, octets.size()), '\0');
  for (size_t at = 0; at < octets.size(); at += kPiece) {
    const size_t count = std::min(kPiece, octets.size() - at);
    Krnl::WriteHex(reinterpret_cast<const uint8_t*>(octets.data() + at), count, hex.data());
    std::fwrite(hex.data(), 1, 2 * count, stream);
  }
}

}  // namespace krohost
