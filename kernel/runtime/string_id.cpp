/*
 * Folds two zlib checksums of the same bytes, Adler-32 and CRC-32, into one 32-bit identity by
 * XOR.
 */
#include "kernel/runtime/string_id.h"

#include <zlib.h>

uint32_t StringId32(const std::string& bytes) {
  if (bytes.empty()) return 0;
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  const uLong adler = adler32_z(0, data, bytes.size());
  const uLong crc = crc32_z(0, data, bytes.size());
  return static_cast<uint32_t>(adler ^ crc);
}
