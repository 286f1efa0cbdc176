// Lengths handed to a module: its slots take them as int32, so a byte count
// above INT32_MAX must be refused, never cast (a file of 4 GiB + N octets
// would reach the module as N octets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace krohost {

// The most bytes a module takes in one piece.
inline constexpr uint64_t kModuleInputLimit = std::numeric_limits<int32_t>::max();

// `size` as a module's int32 length; false, `length` untouched, when it is
// larger than kModuleInputLimit.
inline bool ModuleLength(size_t size, int32_t* length) {
  if (size > kModuleInputLimit) return false;
  *length = static_cast<int32_t>(size);
  return true;
}

}  // namespace krohost
