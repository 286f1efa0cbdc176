// Octets written as hex in pieces: the same text as the hex made whole, at
// the edges of a piece too.
#include "host/hex_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/asn1/text_codecs.h"

namespace krohost {
namespace {

TEST(HexOutput, WritesWhatHexTextMakes) {
  for (const size_t size : {0, 1, 2, 65535, 65536, 65537, 131072, 196609}) {
    std::string octets;
    for (size_t i = 0; i < size; ++i) octets.push_back(static_cast<char>(i * 131 + 7));
    char* data = nullptr;
    size_t written = 0;
    std::FILE* stream = open_memstream(&data, &written);
    ASSERT_NE(stream, nullptr);
    WriteHexText(octets, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(data, written), Krnl::HexText(octets)) << size;
    std::free(data);
  }
}

}  // namespace
}  // namespace krohost
