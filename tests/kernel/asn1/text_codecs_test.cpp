// Hex, Base64, INTEGER to decimal and the content octets of one element.
#include <cryptopp/integer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "kernel/asn1/text_codecs.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

using asn1test::Hex;

// HexEncode replaces the output rather than appending: "old" is gone after the first call, and the
// second result replaces "01AB". Input bytes come out as two uppercase digits each ("7f" gives
// "7F"). A null pointer or a zero length leaves the earlier text in place, so only a call with
// real bytes overwrites it.
TEST(HexEncode, UpperCaseWithoutSeparators) {
  std::string out = "old";
  Krnl::HexEncode(Hex("01 AB"), out);
  EXPECT_EQ(out, "01AB");
  Krnl::HexEncode(Hex("00 FF 7f"), out);
  EXPECT_EQ(out, "00FF7F");
  Krnl::HexEncode("", out);
  EXPECT_EQ(out, "00FF7F");  // empty input: untouched
  Krnl::HexEncodeBytes(nullptr, 3, out);
  Krnl::HexEncodeBytes("a", 0, out);
  EXPECT_EQ(out, "00FF7F");
  Krnl::HexEncodeBytes("ab", 1, out);
  EXPECT_EQ(out, "61");
}

// Each case encodes bytes valued i*7+1 (kept to one byte) and records the length of each line.
// Three bytes become four characters, so 54 bytes fill one 72-character line and 55 push one more
// group of 4 onto a second line. For 200 bytes there are 67 groups, or 268 characters, which gives
// 72,72,72,52.
TEST(Base64Encode, LinesOf72) {
  const struct {
    size_t bytes;
    std::string expectedShape;  // lengths of the lines
  } cases[] = {
      {1, "4"}, {3, "4"}, {53, "72"}, {54, "72"}, {55, "72,4"}, {60, "72,8"}, {108, "72,72"},
      {200, "72,72,72,52"},
  };
  for (const auto& c : cases) {
    std::string data(c.bytes, '\0');
    for (size_t i = 0; i < c.bytes; ++i) data[i] = static_cast<char>(i * 7 + 1);
    std::string out;
    Krnl::Base64Encode(data, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << c.bytes;
    std::string shape;
    std::istringstream lines(out);
    // getline drops each newline, so every size counts only the characters of its line, and the
    // final newline adds no empty line.
    for (std::string line; std::getline(lines, line);) {
      if (!shape.empty()) shape += ",";
      shape += std::to_string(line.size());
    }
    EXPECT_EQ(shape, c.expectedShape) << c.bytes;
    std::string back;
    // Decoding the text with its newlines still in it must give the input back.
    Krnl::Base64Decode(out.data(), static_cast<int64_t>(out.size()), back);
    EXPECT_EQ(back, data) << c.bytes;
  }
  std::string out;
  Krnl::Base64Encode("Man", out);
  EXPECT_EQ(out, "TWFu\n");
  // Two bytes give three characters and one "=" of padding; "Man" is a full group and has none.
  Krnl::Base64EncodeBytes("Ma", 2, out);
  EXPECT_EQ(out, "TWE=\n");
  Krnl::Base64Encode("", out);
  EXPECT_EQ(out, "TWE=\n");  // untouched
}

// Decoding appends to "x" rather than replacing it, unlike encoding. Blanks, CR, LF, tab and '*'
// are skipped, leaving "TWE" plus padding, which gives "Ma".
TEST(Base64Decode, IgnoresOutsideTheAlphabetAndAppends) {
  std::string out = "x";
  const std::string text = " TW\r\nE=\t=*";
  Krnl::Base64Decode(text.data(), static_cast<int64_t>(text.size()), out);
  EXPECT_EQ(out, "xMa");
  // "+/+/" is 62,63,62,63, or the bits 111110 111111 111110 111111, which regroup into FB FF BF.
  Krnl::Base64Decode("+/+/", 4, out);
  EXPECT_EQ(out, "xMa" + Hex("FB FF BF"));
  // A null pointer, a zero length and a negative length each append nothing, so the size stays 1 +
  // 2 + 3 = 6.
  Krnl::Base64Decode(nullptr, 4, out);
  Krnl::Base64Decode("TWFu", 0, out);
  Krnl::Base64Decode("TWFu", -1, out);
  EXPECT_EQ(out.size(), 6u);
}

// The content is read as two's complement: FF alone is -1 and 80 is -128, while a leading 00 makes
// 00 FF read as 255. The nine-byte case is 2^64-1 and the twenty-byte 7F FF... case is 2^159-1.
TEST(SerialToDecimal, Values) {
  const struct {
    const char* der;
    const char* decimal;
  } cases[] = {
      {"02 01 FF", "-1"},
      {"02 02 00 FF", "255"},
      {"02 01 00", "0"},
      {"02 01 80", "-128"},
      {"02 01 7F", "127"},
      {"02 09 00 FF FF FF FF FF FF FF FF", "18446744073709551615"},
      {"02 14 7F FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
       "730750818665451459101842416358141509827966271487"},
      {"02 81 01 01", "1"},  // a long-form length is read as well
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(Krnl::SerialToDecimal(Hex(c.der), out), KRO_OK) << c.der;
    EXPECT_EQ(out.str(), c.decimal) << c.der;
  }
}

// Against Crypto++'s Integer on random contents of every length up to the
// cap, positive and negative, with runs of 00 and FF at the front.
TEST(SerialToDecimal, AgreesWithCryptoppIntegers) {
  // The fixed seed makes every run draw the same contents.
  std::mt19937_64 rng(11);
  // The step is 1 + length/8: lengths 1 to 8 are all tried, then 9, 11, 13 and so on, with gaps
  // growing by about an eighth, so the cap is reached without trying every length.
  for (size_t length = 1; length <= Krnl::kMaxDecimalIntegerOctets; length += 1 + length / 8) {
    for (int variant = 0; variant < 4; ++variant) {
      std::string content(length, '\0');
      for (char& c : content) c = static_cast<char>(rng());
      // A front run of up to 11 bytes, never longer than the content, is set to FF for odd
      // variants and to 00 for even ones. This checks sign extension and leading zeros.
      const size_t run = std::min<size_t>(length, rng() % 12);
      for (size_t i = 0; i < run; ++i) content[i] = (variant & 1) != 0 ? '\xFF' : '\0';
      // The header is built by hand: a short-form length below 0x80, then 81 plus one byte below
      // 0x100, else 82 plus two big-endian bytes. For example, 300 gives 82 01 2C.
      std::string der(1, '\x02');
      if (length < 0x80) {
        der += static_cast<char>(length);
      } else if (length < 0x100) {
        der += '\x81';
        der += static_cast<char>(length);
      } else {
        der += '\x82';
        der += static_cast<char>(length >> 8);
        der += static_cast<char>(length & 0xFF);
      }
      der += content;
      // Crypto++ decodes the bare content octets as a signed big-endian number, and its base-10
      // text is the expected output.
      CryptoPP::Integer peer;
      peer.Decode(reinterpret_cast<const CryptoPP::byte*>(content.data()), content.size(),
                  CryptoPP::Integer::SIGNED);
      std::ostringstream out;
      ASSERT_EQ(Krnl::SerialToDecimal(der, out), KRO_OK) << length;
      EXPECT_EQ(out.str(), CryptoPP::IntToString(peer, 10)) << asn1test::ToHexText(content);
    }
  }
}

// The stream must stay empty in each case, so no digit is written before a refusal. The cases are
// a missing content, empty input, a tag other than 02, content shorter than its length, a trailing
// byte, zero-length content, indefinite length, an eight-byte length, and a complete 5000-byte
// (0x1388) content.
TEST(SerialToDecimal, Refusals) {
  const struct {
    std::string der;
    kroStatus status;
  } cases[] = {
      {Hex("02 01"), KRO_E_INVALID_ARG},
      {"", KRO_E_INVALID_ARG},
      {Hex("04 01 05"), KRO_E_DECODE},
      {Hex("02 02 05"), KRO_E_DECODE},
      {Hex("02 01 05 00"), KRO_E_DECODE},
      {Hex("02 00 00"), KRO_E_DECODE},
      {Hex("02 80 05 00 00"), KRO_E_DECODE},
      {Hex("02 88 FF FF FF FF FF FF FF FF 00"), KRO_E_DECODE},
      {Hex("02 82 13 88") + std::string(5000, '\x01'), KRO_E_DECODE},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(Krnl::SerialToDecimal(c.der, out), c.status) << asn1test::ToHexText(c.der);
    EXPECT_TRUE(out.str().empty());
  }
}

// The tag starts at 0xEE so that a write shows. Every case writes the tag, failures included,
// while the text changes only on success and only for some kinds. A constructed element yields its
// raw content, and a two-byte tag reports only its first byte, 5F.
TEST(DecodeDerPrimitiveText, Elements) {
  const struct {
    const char* name;
    const char* der;
    kroStatus status;
    unsigned char tag;
    std::string text;  // "unchanged" when the text keeps its value
  } cases[] = {
      {"string", "0C 03 61 62 63", KRO_OK, 0x0C, "abc"},
      {"constructed: its content", "30 03 02 01 05", KRO_OK, 0x30, Hex("02 01 05")},
      {"oid: checked only", "06 03 2A 86 48", KRO_OK, 0x06, "unchanged"},
      {"null: unchanged", "05 00", KRO_OK, 0x05, "unchanged"},
      {"indefinite: unchanged", "24 80 04 01 41 00 00", KRO_OK, 0x24, "unchanged"},
      {"empty content", "04 00", KRO_OK, 0x04, ""},
      {"two-byte tag", "5F 20 02 41 42", KRO_OK, 0x5F, "AB"},
      {"malformed oid", "06 00", KRO_E_DECODE, 0x06, "unchanged"},
      {"oid with unfinished arc", "06 01 81", KRO_E_DECODE, 0x06, "unchanged"},
      {"content past the input", "04 05 01", KRO_E_DECODE, 0x04, "unchanged"},
      {"bytes after the element", "04 01 01 00", KRO_E_DECODE, 0x04, "unchanged"},
      {"giant length", "04 88 FF FF FF FF FF FF FF FF", KRO_E_DECODE, 0x04, "unchanged"},
      {"missing length", "04", KRO_E_DECODE, 0x04, "unchanged"},
  };
  for (const auto& c : cases) {
    const std::string der = Hex(c.der);
    unsigned char tag = 0xEE;
    std::string text = "unchanged";
    EXPECT_EQ(Krnl::DerPrimitiveText(der, &tag, text), c.status) << c.name;
    EXPECT_EQ(tag, c.tag) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  // With a null pointer or a zero length, DecodeDerPrimitiveText returns KRO_OK and writes neither
  // the tag nor the text.
  unsigned char tag = 0xEE;
  std::string text = "kept";
  EXPECT_EQ(Krnl::DecodeDerPrimitiveText(nullptr, 4, &tag, text), KRO_OK);
  EXPECT_EQ(Krnl::DecodeDerPrimitiveText("\x04", 0, &tag, text), KRO_OK);
  EXPECT_EQ(tag, 0xEE);
  EXPECT_EQ(text, "kept");
}

}  // namespace
