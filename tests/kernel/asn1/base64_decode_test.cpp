// The one-pass Base64 decoder against Crypto++'s Base64Decoder, the decoder
// it replaced: the same octets for any text, whole, in place, or fed in
// pieces split anywhere.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/asn1/base64_decode.h"
#include "tests/kernel/asn1/test_bytes.h"
#include "tests/kernel/input/pem_body_reference.h"

namespace {

using asn1test::ToHexText;
using pemtest::CryptoppBase64;

// Decodes by appending to `out`, which starts as the given prefix (empty by default), so a caller
// can check that octets already in the string are kept.
std::string Appended(std::string_view text, std::string out = {}) {
  Krnl::AppendBase64Decoded(text, out);
  return out;
}

// Copies the text into a buffer that DecodeBase64InPlace overwrites, and returns the buffer as the
// call leaves it.
std::string InPlace(std::string_view text) {
  std::string buffer(text);
  Krnl::DecodeBase64InPlace(buffer);
  return buffer;
}

// Fed in pieces cut at `cuts` (ascending offsets), into one buffer.
std::string Pieces(std::string_view text, const std::vector<size_t>& cuts) {
  std::string out(Krnl::Base64Decoder::MaxOctets(text.size()), '\0');
  Krnl::Base64Decoder decoder;
  char* at = out.data();
  size_t from = 0;
  for (size_t cut : cuts) {
    // Each Feed returns the position after its last written octet, and that position goes into the
    // next call. Characters of a group split across pieces must therefore be carried by the
    // decoder itself.
    at = decoder.Feed(text.substr(from, cut - from), at);
    from = cut;
  }
  // The tail after the last cut is fed first, then Finish flushes whatever the decoder still
  // holds. For "TWFu" cut at {1}, the pieces are "T" and "WFu".
  at = decoder.Finish(decoder.Feed(text.substr(from), at));
  out.resize(static_cast<size_t>(at - out.data()));
  return out;
}

// Every form of the decoder gives Crypto++'s octets for `text`.
void ExpectAsCryptopp(std::string_view text, const std::string& name) {
  // Compared as hex text, so a mismatch shows NULs and octets above 0x7F readably.
  const std::string want = ToHexText(CryptoppBase64(text));
  EXPECT_EQ(ToHexText(Appended(text)), want) << name;
  EXPECT_EQ(ToHexText(InPlace(text)), want) << name;
  std::vector<size_t> each;
  // Each single cut from 1 to size-1 is tried, so for "TQ==" the splits are after 1, 2 and 3
  // characters. A cut at 0 or at the size would only add an empty piece.
  for (size_t i = 1; i < text.size(); ++i) {
    EXPECT_EQ(ToHexText(Pieces(text, {i})), want) << name << " cut at " << i;
    each.push_back(i);
  }
  // `each` now holds every offset, so n characters are fed as n one-character pieces.
  EXPECT_EQ(ToHexText(Pieces(text, each)), want) << name << " one character a piece";
}

TEST(Base64Decoder, AwkwardTextsAsCryptopp) {
  std::string everyOctet;
  // All 256 octet values in order: the alphabet, "=", whitespace and every other byte.
  for (int i = 0; i < 256; ++i) everyOctet += static_cast<char>(i);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one group", "TWFu"},
      {"padded to one octet", "TQ=="},
      {"padded to two octets", "TWE="},
      {"one leftover character", "TWFuT"},
      {"two leftover characters", "TWFuTW"},
      {"three leftover characters", "TWFuTWF"},
      {"lone character", "T"},
      {"padding alone", "===="},
      {"= in mid-group", "TW=Fu"},
      {"padded group then more", "TQ==TWFu"},
      {"= between groups", "TWFu=TWFu==TWFu"},
      {"CR LF line ends", "TWFu\r\nTWFu\r\nTQ==\r\n"},
      {"blanks and tabs", " T W\tF u "},
      {"junk punctuation", "T*W-F.u!T_W~E"},
      {"URL-safe letters are junk", "TW-_Fu"},
      {"octets above 0x7F", std::string("TW\x80\xC3\xA9" "Fu\xFF", 9)},
      {"NUL octets", std::string("T\0WF\0u", 6)},
      {"every octet value", everyOctet},
      {"every octet value twice", everyOctet + everyOctet},
      {"alphabet edges", "+/+/AAAA////zz99"},
  };
  for (const auto& c : cases) ExpectAsCryptopp(c.text, c.name);
}

TEST(Base64Decoder, RandomTextsAsCryptopp) {
  // Mostly alphabet characters, with "=", blanks, line ends and junk mixed
  // in at every rate.
  constexpr std::string_view kPool =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \r\n\t-*\x80\xff";
  // A fixed seed makes a failing text reproducible.
  std::mt19937 rng(45);
  for (int round = 0; round < 2000; ++round) {
    const size_t length = rng() % 90;
    // junkRate runs from 0 to 7 out of 8. At 0 only alphabet characters are drawn; at 7 the
    // non-alphabet pool is drawn 7 times in 8.
    const unsigned junkRate = rng() % 8;
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      // The first 64 entries of kPool are the Base64 alphabet. The 9 entries from index 64 on are
      // "=", blank, CR, LF, tab, "-", "*", 0x80 and 0xFF, and the modulo picks among only those.
      text += rng() % 8 < junkRate ? kPool[64 + rng() % (kPool.size() - 64)] : kPool[rng() % 64];
    }
    const std::string want = CryptoppBase64(text);
    ASSERT_EQ(Appended(text), want) << ToHexText(text);
    ASSERT_EQ(InPlace(text), want) << ToHexText(text);
    // For lengths 0 and 1 both cuts are 0, so empty pieces are fed too.
    ASSERT_EQ(Pieces(text, {length / 3, length / 2}), want) << ToHexText(text);
  }
}

TEST(Base64Decoder, AppendsAndStaysWithinItsBound) {
  EXPECT_EQ(Appended("TWFu", "kept "), "kept Man");
  // The text inside the string it is appended to (which grows).
  std::string out = "TWFuTWFuTWFuTWFuTWFuTWFuTWFuTWFu";
  // Asks the string to drop its spare capacity, so the append has to reallocate while the text
  // being decoded is that same string.
  out.shrink_to_fit();
  Krnl::AppendBase64Decoded(out, out);
  // 32 characters are 8 groups of "TWFu", each decoding to "Man".
  EXPECT_EQ(out, "TWFuTWFuTWFuTWFuTWFuTWFuTWFuTWFuManManManManManManManMan");
  // Runs of "A" decode to zero octets. The decoded size must stay within MaxOctets and never
  // exceed the character count; for example, n=4 gives 3 octets.
  for (size_t n = 0; n < 64; ++n) {
    const std::string text(n, 'A');
    EXPECT_LE(Appended(text).size(), Krnl::Base64Decoder::MaxOctets(n)) << n;
    EXPECT_LE(Appended(text).size(), n) << n;
  }
}

}  // namespace
