#include "kernel/runtime/string_id.h"

#include <gtest/gtest.h>

namespace {

struct IdCase {
  const char* name;
  std::string bytes;
  uint32_t expected;  // zlib.adler32(b, 0) ^ zlib.crc32(b), computed by Python
};

std::string Range256() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST(StringId32Test, MatchesAdlerFromZeroXorCrc) {
  const IdCase cases[] = {
      {"empty", "", 0},
      {"one byte", "a", 0xE8D6BE22u},
      {"abc", "abc", 0x376E40E4u},
      {"text", "Korvalis", 0xED5FD57Au},
      {"all byte values", Range256(), 0x85F3F3F3u},
      // Adler-32 from 0 stays 0 over zero bytes; from 1 it would not.
      {"100000 zero bytes", std::string(100000, '\0'), 0xD411957Du},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringId32(c.bytes), c.expected) << c.name;
  }
}

}  // namespace
