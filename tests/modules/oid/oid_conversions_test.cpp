#include "modules/oid/oid_conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "kernel/asn1/oid_text.h"
#include "tests/modules/oid/oid_test_support.h"

namespace {

using oidtest::Hex;
using oidtest::ToHex;

kroStatus Decode(const std::string& bytes, std::string& text) {
  return DecodeOidToDotted(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()), text);
}

constexpr const char* kUuidOid = "2.25.329800735698586629295641978511506172918";
constexpr const char* kUuidContent = "6983F09DA7EBCFDEE0C7A1A7B2C0948CC8F9D776";

struct DecodeCase {
  const char* name;
  const char* hex;
  const char* want;  // nullptr: KRO_E_DECODE
};

const DecodeCase kDecodeCases[] = {
    // The three input forms.
    {"element", "06 09 2A 86 48 86 F7 0D 01 01 0B", "1.2.840.113549.1.1.11"},
    {"content", "2A 86 48 86 F7 0D 01 01 0B", "1.2.840.113549.1.1.11"},
    {"algorithm identifier", "30 0D 06 09 2A 86 48 86 F7 0D 01 01 0B 05 00",
     "1.2.840.113549.1.1.11"},
    {"algorithm identifier, long-form inner length", "30 0C 06 81 09 2A 86 48 86 F7 0D 01 01 0B",
     "1.2.840.113549.1.1.11"},
    {"algorithm identifier, four length octets", "30 09 06 84 00 00 00 03 55 04 03", "2.5.4.3"},
    // The first subidentifier.
    {"first arc 0", "27", "0.39"},
    {"first arc 1", "28", "1.0"},
    {"first arc 1, last", "4F", "1.39"},
    {"first arc 2", "50", "2.0"},
    {"short name", "55 04 03", "2.5.4.3"},
    {"second arc above 39 under 2", "88 37", "2.999"},
    {"zero", "00", "0.0"},
    // Arcs beyond 32 and 64 bits come out whole.
    {"arc of 2^32", "2A 90 80 80 80 00", "1.2.4294967296"},
    {"arc of 2^64", "2A 82 80 80 80 80 80 80 80 80 00", "1.2.18446744073709551616"},
    {"uuid arc", kUuidContent, kUuidOid},
    {"first subidentifier beyond 32 bits", "90 80 80 80 00", "2.4294967216"},
    // Lenient forms kept: an unfinished last subidentifier is left out,
    // leading 0x80 octets add nothing.
    {"unfinished second subidentifier", "2A 86", "1.2"},
    {"leading 0x80 octets", "2A 80 80 01", "1.2.1"},
    // A wrapper that does not span the input exactly is content itself.
    {"element length short of the input", "06 03 2A 03", "0.6.3.42.3"},
    {"long-form element length is no wrapper", "06 81 01 2A", "0.6.129.42"},
    // Failures.
    {"sequence without an OID first", "30 0D 05 00 06 09 2A 86 48 86 F7 0D 01 01 0B", nullptr},
    {"sequence holding a text of digits", "30 09 0C 07 31 2E 33 2E 36 2E 31", nullptr},
    {"empty sequence", "30 00", nullptr},
    {"inner element past the sequence", "30 05 06 09 2A 86 48", nullptr},
    {"inner long-form length past the input", "30 02 06 84", nullptr},
    {"inner length octets past the sequence", "30 03 06 82 01", nullptr},
    {"inner indefinite length", "30 04 06 80 2A 03", nullptr},
    {"inner five length octets", "30 07 06 85 00 00 00 00 01", nullptr},
    {"empty element", "06 00", nullptr},
    // Content of an OID under 1.8 that spans itself like a SEQUENCE is read
    // as one; such OIDs go in an element of their own.
    {"content read as a sequence", "30 09 2A 86 48 86 F7 0D FD FF 0B", nullptr},
    {"the same in its element", "06 0B 30 09 2A 86 48 86 F7 0D FD FF 0B",
     "1.8.9.42.840.113549.2064267"},
    {"only an unfinished subidentifier", "86", nullptr},
    {"only leading 0x80 octets", "80 80", nullptr},
};

TEST(DecodeOidToDotted, Cases) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    std::string text = "stale";
    const kroStatus status = Decode(Hex(c.hex), text);
    if (c.want == nullptr) {
      EXPECT_EQ(status, KRO_E_DECODE);
      EXPECT_EQ(text, "");
    } else {
      EXPECT_EQ(status, KRO_OK);
      EXPECT_EQ(text, c.want);
    }
  }
}

TEST(DecodeOidToDotted, RefusedArguments) {
  std::string text;
  const unsigned char byte = 0x2A;
  EXPECT_EQ(DecodeOidToDotted(nullptr, 1, text), KRO_E_INVALID_ARG);
  EXPECT_EQ(DecodeOidToDotted(&byte, -1, text), KRO_E_INVALID_ARG);
  EXPECT_EQ(DecodeOidToDotted(&byte, 0, text), KRO_E_DECODE);
}

// Every read stays inside the input: each prefix of a wrapped OID decodes or
// fails on its own bytes (the sanitizer builds catch a read past them).
TEST(DecodeOidToDotted, PrefixesReadOnlyTheirBytes) {
  const std::string full = Hex("30 0E 06 81 09 2A 86 48 86 F7 0D 01 01 0B 05 00");
  for (size_t n = 0; n <= full.size(); ++n) {
    // A heap buffer of exactly n bytes, without a terminator behind it.
    const auto exact = std::make_unique<unsigned char[]>(n);
    std::memcpy(exact.get(), full.data(), n);
    std::string text;
    const kroStatus status = DecodeOidToDotted(exact.get(), static_cast<int>(n), text);
    EXPECT_TRUE(status == KRO_OK || status == KRO_E_DECODE) << n;
  }
}

TEST(DecodeOidToDotted, ArcSizeIsCapped) {
  // The largest arc accepted, and one octet more.
  std::string atCap(asn1::kMaxOidArcOctets - 1, '\xFF');
  atCap.push_back('\x7F');
  std::string text;
  ASSERT_EQ(Decode("\x2A" + atCap, text), KRO_OK);
  EXPECT_GT(text.size(), 2000u);
  EXPECT_EQ(Decode("\x2A\xFF" + atCap, text), KRO_E_DECODE);
  // Leading 0x80 octets do not count towards it, and cost nothing.
  EXPECT_EQ(Decode("\x2A" + std::string(100000, '\x80') + "\x05", text), KRO_OK);
  EXPECT_EQ(text, "1.2.5");
}

struct EncodeCase {
  const char* name;
  std::string text;
  const char* wantHex;  // nullptr: refused
};

const EncodeCase kEncodeCases[] = {
    {"sha256WithRSAEncryption", "1.2.840.113549.1.1.11", "2A 86 48 86 F7 0D 01 01 0B"},
    {"second arc above 39 under 2", "2.999", "88 37"},
    {"arc of 128", "1.2.128", "2A 81 00"},
    {"zero arcs", "0.0.0", "00 00"},
    {"first arc 0, largest second", "0.39", "27"},
    {"first arc 1, largest second", "1.39", "4F"},
    {"first arc 2, second 40", "2.40", "78"},
    {"arc of 2^32", "1.2.4294967296", "2A 90 80 80 80 00"},
    {"arc of 2^64", "1.2.18446744073709551616", "2A 82 80 80 80 80 80 80 80 80 00"},
    {"uuid arc", kUuidOid, kUuidContent},
    {"huge second arc under 2", "2.4294967216", "90 80 80 80 00"},
    {"leading zeros are digits", "01.02.0840", "2A 86 48"},
    // Refused.
    {"single arc", "1", nullptr},
    {"empty arc", "1..2", nullptr},
    {"trailing dot", "1.2.", nullptr},
    {"leading dot", ".1.2", nullptr},
    {"only a dot", ".", nullptr},
    {"first arc 3", "3.1", nullptr},
    {"first arc 10", "10.1", nullptr},
    {"second arc 40 under 0", "0.40", nullptr},
    {"second arc 40 under 1", "1.40", nullptr},
    {"second arc with leading zeros still 40", "1.040", nullptr},
    {"letter in an arc", "1.2a.3", nullptr},
    {"letters only", "a.b", nullptr},
    {"minus sign", "1.-2", nullptr},
    {"plus sign", "1.+2", nullptr},
    {"leading blank", " 1.2", nullptr},
    {"trailing blank", "1.2 ", nullptr},
    {"NUL inside",
     std::string("1.2\0"
                 "3",
                 5),
     nullptr},
    {"trailing NUL", std::string("1.2\0", 4), nullptr},
    {"arc longer than the cap", "1.2." + std::string(kMaxOidArcDigits + 1, '9'), nullptr},
};

TEST(EncodeDottedOid, Cases) {
  for (const EncodeCase& c : kEncodeCases) {
    SCOPED_TRACE(c.name);
    std::string content = "stale";
    const kroStatus status = EncodeDottedOid(c.text, content);
    if (c.wantHex == nullptr) {
      EXPECT_EQ(status, KRO_E_DECODE);
      EXPECT_EQ(content, "stale");
    } else {
      EXPECT_EQ(status, KRO_OK);
      EXPECT_EQ(ToHex(content), ToHex(Hex(c.wantHex)));
    }
  }
  std::string content;
  EXPECT_EQ(EncodeDottedOid("", content), KRO_E_INVALID_ARG);
}

// Twice a decimal number.
std::string DoubleDecimal(const std::string& digits) {
  std::string out(digits.size(), '0');
  int carry = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    const int v = (digits[i] - '0') * 2 + carry;
    out[i] = static_cast<char>('0' + v % 10);
    carry = v / 10;
  }
  return carry != 0 ? "1" + out : out;
}

// The cap holds both ways: the largest arc the decoder reads is encoded, the
// next power of two is refused, and leading zeros do not count.
TEST(EncodeDottedOid, CapMatchesTheDecoder) {
  // 2^7167: the largest power of two in kMaxOidArcOctets base-128 octets.
  std::string atCap = "\xC0" + std::string(asn1::kMaxOidArcOctets - 2, '\x80');
  atCap.push_back('\x00');
  std::string text;
  ASSERT_EQ(Decode("\x2A" + atCap, text), KRO_OK);
  std::string content;
  ASSERT_EQ(EncodeDottedOid(text, content), KRO_OK);
  EXPECT_EQ(content, "\x2A" + atCap);

  const std::string arc = text.substr(4);  // after "1.2."
  EXPECT_EQ(EncodeDottedOid("1.2." + DoubleDecimal(arc), content), KRO_E_DECODE);
  // The second arc under 2 grows by 80 in the first subidentifier.
  EXPECT_EQ(EncodeDottedOid("2." + arc, content), KRO_OK);

  ASSERT_EQ(EncodeDottedOid("1.2." + std::string(5000, '0') + "7", content), KRO_OK);
  EXPECT_EQ(ToHex(content), "2A07");
}

// Random OIDs of every arc size survive the round trip.
TEST(OidConversions, RandomRoundTrip) {
  std::mt19937_64 random(20261212);
  for (int i = 0; i < 2000; ++i) {
    const unsigned first = static_cast<unsigned>(random() % 3);
    std::string dotted =
        std::to_string(first) + "." + std::to_string(first < 2 ? random() % 40 : random() % 100000);
    const int arcs = static_cast<int>(random() % 8);
    for (int a = 0; a < arcs; ++a) {
      dotted += ".";
      switch (random() % 4) {
        case 0:
          dotted += std::to_string(random() % 128);
          break;
        case 1:
          dotted += std::to_string(random() % 0x100000000ull);
          break;
        case 2:
          dotted += std::to_string(random());
          break;
        default:  // up to 60 digits
          dotted += std::to_string(1 + random() % 9);
          for (int d = static_cast<int>(random() % 60); d > 0; --d) {
            dotted += static_cast<char>('0' + random() % 10);
          }
      }
    }
    std::string content;
    ASSERT_EQ(EncodeDottedOid(dotted, content), KRO_OK) << dotted;
    std::string back;
    ASSERT_EQ(Decode(content, back), KRO_OK) << dotted;
    EXPECT_EQ(back, dotted);
  }
}

}  // namespace
