// Octets written as hex in pieces: the same text as the hex made whole, at
// the edges of a piece too.
#include "host/hex_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/asn1/text_codecs.h"
#include "tests/host/stream_capture.h"

namespace krohost {
namespace {

TEST(HexOutput, WritesWhatHexTextMakes) {
  for (const size_t size : {0, 1, 2, 65535, 65536, 65537, 131072, 196609}) {
    std::string octets;
    for (size_t i = 0; i < size; ++i) octets.push_back(static_cast<char>(i * 131 + 7));
    EXPECT_EQ(CapturedOutput([&](std::FILE* stream) { WriteHexText(octets, stream); }),
              Krnl::HexText(octets))
        << size;
  }
}

}  // namespace
}  // namespace krohost
