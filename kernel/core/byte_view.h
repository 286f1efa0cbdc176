// ByteView: a non-owning view of the encoded bytes of one node, valid while
// the string it points to lives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Krnl {

struct ByteView {
  const std::string* bytes = nullptr;
  uint32_t offset = 0;
  uint32_t length = 0;

  // True when the view lies inside its string.
  bool IsValid() const {
    return bytes != nullptr && uint64_t{offset} + length <= bytes->size();
  }
  // The viewed bytes; empty for a view that is not valid.
  std::string_view View() const {
    if (!IsValid()) return {};
    return std::string_view(*bytes).substr(offset, length);
  }
};

}  // namespace Krnl
