// Which module: a kind and a provider text (the flags are always 0 and not
// compared).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

namespace kroServices {

struct ModuleKey {
  int32_t kind;
  std::string provider;
  uint32_t flags = 0;

  bool operator<(const ModuleKey& other) const {
    return std::tie(kind, provider) < std::tie(other.kind, other.provider);
  }
};

}  // namespace kroServices
