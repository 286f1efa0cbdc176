// Issuer names compared as RFC 5280 section 7.1 asks: the string types a
// writer may choose between compare as text, anything else octet for octet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/der_reader.h"
#include "host/name_match.h"

namespace krohost {
namespace {

const std::string kCn = "\x55\x04\x03";
const std::string kO = "\x55\x04\x0A";

struct Attr {
  std::string type;
  int tag;
  std::string value;
};

std::string Rdn(const std::vector<Attr>& attributes) {
  std::string set;
  for (const Attr& a : attributes) {
    set +=
        DerEncode(0x30, DerEncode(0x06, a.type) + DerEncode(static_cast<uint8_t>(a.tag), a.value));
  }
  return DerEncode(0x31, set);
}

std::string Name(const std::vector<std::string>& rdns) {
  std::string all;
  for (const std::string& rdn : rdns) all += rdn;
  return DerEncode(0x30, all);
}

// One RDN of one attribute.
std::string Cn(int tag, const std::string& value) { return Rdn({{kCn, tag, value}}); }

std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

std::string Utf32(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((c >> shift) & 0xFF);
  }
  return out;
}

constexpr int kUtf8 = 0x0C, kPrintable = 0x13, kTeletex = 0x14, kIa5 = 0x16, kUniversal = 0x1C,
              kBmp = 0x1E;

TEST(NameMatch, Rfc5280Comparison) {
  // An RDN in UTF8String, so a name with a value compared octet for octet
  // still differs from its partner in encoding.
  const std::string org = Rdn({{kO, kUtf8, "Org"}});
  const std::string orgPrintable = Rdn({{kO, kPrintable, "Org"}});
  const std::string surrogate("\xD8\x00\x00\x41", 4);
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    bool match;
  };
  const Case cases[] = {
      {"the same encoding", Name({Cn(kUtf8, "Test CA")}), Name({Cn(kUtf8, "Test CA")}), true},
      {"PrintableString against UTF8String", Name({Cn(kPrintable, "Test CA")}),
       Name({Cn(kUtf8, "Test CA")}), true},
      {"ASCII case", Name({Cn(kPrintable, "TEST ca")}), Name({Cn(kUtf8, "Test CA")}), true},
      {"case beyond ASCII is not folded", Name({Cn(kUtf8, "\xC3\x9C")}),
       Name({Cn(kUtf8, "\xC3\xBC")}), false},
      {"leading, trailing and repeated spaces", Name({Cn(kPrintable, "  Test    CA ")}),
       Name({Cn(kUtf8, "Test CA")}), true},
      {"a space where there is none", Name({Cn(kPrintable, "TestCA")}),
       Name({Cn(kUtf8, "Test CA")}), false},
      {"spaces only and empty", Name({Cn(kUtf8, "   ")}), Name({Cn(kPrintable, "")}), true},
      {"other letters", Name({Cn(kPrintable, "Test CB")}), Name({Cn(kUtf8, "Test CA")}), false},
      {"a zero octet is a character, not the end", Name({Cn(kUtf8, std::string("Test\0CA", 7))}),
       Name({Cn(kUtf8, "Test")}), false},
      {"multi-valued RDN in another order",
       Name({Rdn({{kCn, kUtf8, "Test CA"}, {kO, kUtf8, "Org"}})}),
       Name({Rdn({{kO, kPrintable, "ORG"}, {kCn, kPrintable, "Test CA"}})}), true},
      {"multi-valued RDN with another type",
       Name({Rdn({{kCn, kUtf8, "Test CA"}, {kO, kUtf8, "Org"}})}),
       Name({Rdn({{kCn, kUtf8, "Test CA"}, {kCn, kUtf8, "Org"}})}), false},
      {"RDNs of one attribute each against one RDN of two", Name({Cn(kUtf8, "Test CA"), org}),
       Name({Rdn({{kCn, kUtf8, "Test CA"}, {kO, kUtf8, "Org"}})}), false},
      {"RDNs in another order", Name({Cn(kUtf8, "Test CA"), org}),
       Name({org, Cn(kUtf8, "Test CA")}), false},
      {"different RDN counts", Name({Cn(kUtf8, "Test CA"), org}), Name({Cn(kUtf8, "Test CA")}),
       false},
      {"BMPString", Name({Cn(kBmp, Utf16(u"Test CA \u00DC"))}),
       Name({Cn(kUtf8, "test ca \xC3\x9C")}), true},
      {"UniversalString", Name({Cn(kUniversal, Utf32(U"Test CA \U0001F600"))}),
       Name({Cn(kUtf8, "Test CA \xF0\x9F\x98\x80")}), true},
      {"BMPString of an odd length", Name({Cn(kBmp, std::string("\x00T\x00", 3))}),
       Name({Cn(kUtf8, "T")}), false},
      {"UniversalString above U+10FFFF", Name({Cn(kUniversal, std::string("\x00\x11\x00\x41", 4))}),
       Name({Cn(kUtf8, "\xEF\xBF\xBD")}), false},
      {"UniversalString above U+10FFFF, the same octets",
       Name({Cn(kUniversal, std::string("\x00\x11\x00\x41", 4)), org}),
       Name({Cn(kUniversal, std::string("\x00\x11\x00\x41", 4)), orgPrintable}), true},
      {"invalid UTF-8 against the letters", Name({Cn(kUtf8, "Test \xC3")}),
       Name({Cn(kPrintable, "Test ")}), false},
      {"overlong UTF-8 against the letter", Name({Cn(kUtf8, "\xC1\x81")}),
       Name({Cn(kPrintable, "A")}), false},
      {"invalid UTF-8, the same octets", Name({Cn(kUtf8, "Test \xC3"), org}),
       Name({Cn(kUtf8, "Test \xC3"), orgPrintable}), true},
      {"invalid UTF-8 is not case folded", Name({Cn(kUtf8, "TEST \xC3"), org}),
       Name({Cn(kUtf8, "test \xC3"), orgPrintable}), false},
      {"a surrogate in BMPString against the letter", Name({Cn(kBmp, surrogate)}),
       Name({Cn(kUtf8,
                "\xEF\xBF\xBD"
                "A")}),
       false},
      {"a surrogate in BMPString, the same octets", Name({Cn(kBmp, surrogate), org}),
       Name({Cn(kBmp, surrogate), orgPrintable}), true},
      {"PrintableString with a character it lacks", Name({Cn(kPrintable, "a@b")}),
       Name({Cn(kUtf8, "a@b")}), false},
      {"TeletexString against PrintableString", Name({Cn(kTeletex, "Test CA")}),
       Name({Cn(kPrintable, "Test CA")}), false},
      {"TeletexString, the same octets", Name({Cn(kTeletex, "Test CA"), org}),
       Name({Cn(kTeletex, "Test CA"), orgPrintable}), true},
      {"TeletexString is not case folded", Name({Cn(kTeletex, "TEST CA"), org}),
       Name({Cn(kTeletex, "Test CA"), orgPrintable}), false},
      {"IA5String against UTF8String", Name({Cn(kIa5, "Test CA")}), Name({Cn(kUtf8, "Test CA")}),
       false},
      {"a type twice in one RDN, in another order",
       Name({Rdn({{kCn, kUtf8, "a"}, {kCn, kUtf8, "b"}})}),
       Name({Rdn({{kCn, kUtf8, "b"}, {kCn, kUtf8, "a"}})}), false},
      {"a type twice in one RDN, another string type",
       Name({Rdn({{kCn, kUtf8, "a"}, {kCn, kUtf8, "b"}})}),
       Name({Rdn({{kCn, kPrintable, "a"}, {kCn, kPrintable, "b"}})}), false},
      {"a type twice in one RDN, that RDN's own encoding",
       Name({Rdn({{kCn, kUtf8, "a"}, {kCn, kUtf8, "b"}}), org}),
       Name({Rdn({{kCn, kUtf8, "a"}, {kCn, kUtf8, "b"}}), orgPrintable}), true},
      {"empty names", Name({}), Name({}), true},
      // A name that does not read matches only its own encoding.
      {"an empty RDN", Name({DerEncode(0x31, ""), org}), Name({DerEncode(0x31, ""), orgPrintable}),
       false},
      {"not a Name", DerEncode(0x04, "Test CA"), DerEncode(0x0C, "Test CA"), false},
      {"an RDN holding text", Name({DerEncode(0x31, DerEncode(0x0C, "Test CA"))}),
       Name({DerEncode(0x31, DerEncode(0x13, "Test CA"))}), false},
      {"an attribute without its value",
       Name({DerEncode(0x31, DerEncode(0x30, DerEncode(0x06, kCn)))}), Name({Cn(kUtf8, "")}),
       false},
      {"trailing octets", Name({Cn(kUtf8, "Test CA")}) + "x", Name({Cn(kPrintable, "Test CA")}),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesMatch(c.a, c.b), c.match) << c.name;
    EXPECT_EQ(NamesMatch(c.b, c.a), c.match) << c.name << " (reversed)";
  }
}

TEST(NameMatch, WhatReadsAsAName) {
  EXPECT_TRUE(IsNameEncoding(Name({})));
  EXPECT_TRUE(IsNameEncoding(Name({Cn(kUtf8, "x"), Rdn({{kCn, kUtf8, "a"}, {kO, kBmp, ""}})})));
  EXPECT_FALSE(IsNameEncoding(Name({DerEncode(0x31, "")})));
  EXPECT_FALSE(IsNameEncoding(DerEncode(0x31, "")));
  EXPECT_FALSE(IsNameEncoding(Name({DerEncode(0x30, "")})));
  EXPECT_FALSE(IsNameEncoding(
      Name({DerEncode(0x31, DerEncode(0x30, DerEncode(0x04, kCn) + DerEncode(0x0C, "x")))})));
  EXPECT_FALSE(IsNameEncoding(Name({Cn(kUtf8, "x")}) + "x"));
}

}  // namespace
}  // namespace krohost
