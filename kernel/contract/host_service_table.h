// Word indexes of the HostServiceTable, the host's table of services (22
// words). Table-based modules read single entries of it; the application
// services keep a copy.
#pragma once

#include <cstddef>
#include <vector>

#include "kernel/runtime/kro_status.h"

namespace Krnl {

inline constexpr size_t kHostServiceWords = 22;
inline constexpr size_t kHostServiceJavaVmWord = 1;
inline constexpr size_t kHostServiceLoadModuleWord = 2;
inline constexpr size_t kHostServiceReadFileWord = 3;
inline constexpr size_t kHostServiceOnFileUnusableWord = 7;
inline constexpr size_t kHostServiceClassLoaderWord = 15;

static_assert(kHostServiceWords * 4 == 88);
static_assert(kHostServiceJavaVmWord * 4 == 4);
static_assert(kHostServiceLoadModuleWord * 4 == 8);
static_assert(kHostServiceReadFileWord * 4 == 12);
static_assert(kHostServiceOnFileUnusableWord * 4 == 28);
static_assert(kHostServiceClassLoaderWord * 4 == 60);

// The readFile entry: fills `bytes` with the whole named file.
using HostReadFileFn = kroStatus (*)(const char* fileName, std::vector<char>* bytes);

}  // namespace Krnl
