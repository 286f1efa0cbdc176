#include "modules/pkcs12/key_usage_text.h"

#include <cstdint>

namespace p12 {

std::string KeyUsageText(const std::string& content) {
  std::string text(9, '0');
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t octet = 1 + i / 8;
    if (octet < content.size() &&
        (static_cast<uint8_t>(content[octet]) & (0x80u >> (i % 8))) != 0) {
      text[i] = '1';
    }
  }
  return text;
}

}  // namespace p12
