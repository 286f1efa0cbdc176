#include "modules/pkcs12/key_usage_text.h"

#include "kernel/asn1/node_reader.h"

namespace p12 {

std::string KeyUsageText(const std::string& content) {
  // Content without any bit octet names no bit.
  std::string text = asn1::NamedBits(content, 9);
  if (text.empty()) text.assign(9, '0');
  return text;
}

}  // namespace p12
