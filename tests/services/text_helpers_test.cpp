/*
 * Checks the CRLF-breaking Base64 encoder against Crypto++'s encoder with line breaks off, and the
 * UTF-16 to UTF-8 converter on valid pairs and unpaired surrogates. Both encoders get the same
 * byte pattern, so the reference output must equal this encoder's output once its CR LF pairs are
 * removed. Separate cases pin where the breaks fall, and what each entry point does to its output
 * string on empty input.
 */
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <gtest/gtest.h>

#include <string>

#include "services/text/base64_crlf.h"
#include "services/text/utf16_text.h"

using namespace kroServices;

namespace {

std::string Encode(size_t size) {
  std::string bytes(size, '\0');
  // Bytes run i*37+11 modulo 256. Because 37 is odd, any 256 consecutive bytes take every value,
  // so sizes from 256 up cover all bytes.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
  // Prefilled, so the checks can see whether the encoder replaced the output or left it alone.
  std::string out = "old";
  Base64EncodeStringCrlf(bytes, out);
  return out;
}

std::string Reference(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
  std::string out;
  CryptoPP::StringSource(bytes, true,
                         new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), false));
  return out;
}

std::string WithoutLineEnds(std::string s) {
  std::erase(s, '\r');
  std::erase(s, '\n');
  return s;
}

TEST(Base64Crlf, LineEndsOnlyAfterFullLines) {
  struct Case {
    size_t size;
    size_t length;
    const char* tail;  // the last characters
  };
  // A line holds 76 characters, which is 19 groups of 4 from 57 bytes. So 58 bytes give 76
  // characters, CR LF, then one padded group: 82 in all.
  const Case cases[] = {
      {56, 76, "="},         // 18 groups and 2 bytes: the padding fills the line, no CR LF
      {57, 78, "\r\n"},      // exactly one line
      {58, 82, "=="},        // a line, CR LF, then one byte
      {114, 156, "\r\n"},    // two lines
      {1, 4, "=="},
  };
  for (const Case& c : cases) {
    const std::string out = Encode(c.size);
    EXPECT_EQ(out.size(), c.length) << c.size;
    EXPECT_TRUE(out.ends_with(c.tail)) << c.size;
    EXPECT_EQ(WithoutLineEnds(out), Reference(c.size)) << c.size;
  }
  EXPECT_EQ(Encode(58).substr(76, 2), "\r\n");
  std::string kept = "kept";
  // An empty text leaves the output untouched, while the pointer form with a zero length clears
  // it.
  Base64EncodeStringCrlf("", kept);
  EXPECT_EQ(kept, "kept");
  const int32_t zero = 0;
  const unsigned char byte = 1;
  Base64EncodeCrlf(&byte, &zero, kept);
  EXPECT_EQ(kept, "");
}

TEST(Base64Crlf, MatchesAReferenceEncoderOverManySizes) {
  for (size_t size = 0; size < 400; ++size) {
    EXPECT_EQ(WithoutLineEnds(Encode(size)), size == 0 ? "old" : Reference(size)) << size;
  }
}

TEST(Utf16ToUtf8, PairsAndUnpairedSurrogates) {
  std::string out;
  const uint16_t smiley[] = {0xD83D, 0xDE00, 0};
  ASSERT_EQ(Utf16ToUtf8String(smiley, out), KRO_OK);
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
  const uint16_t mixed[] = {'A', 0xE9, 0x20AC, 0};
  ASSERT_EQ(Utf16ToUtf8String(mixed, out), KRO_OK);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC");
  const uint16_t loneHighAtEnd[] = {'a', 0xD83D, 0};
  const uint16_t highThenLetter[] = {0xD83D, 'b', 0};
  const uint16_t loneLow[] = {0xDE00, 0};
  // Each malformed input throws Utf16Error and leaves out exactly as it was.
  for (const uint16_t* bad : {loneHighAtEnd, highThenLetter, loneLow}) {
    out = "unchanged";
    EXPECT_THROW(Utf16ToUtf8String(bad, out), Utf16Error);
    EXPECT_EQ(out, "unchanged");
  }
  EXPECT_EQ(Utf16ToUtf8String(nullptr, out), KRO_E_INVALID_ARG);
}

}  // namespace
