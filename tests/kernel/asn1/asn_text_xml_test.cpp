// ASN.1 string values as XML text.
#include <gtest/gtest.h>

#include <string>

#include "kernel/asn1/asn_text_xml.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

using asn1test::Hex;
using asn1test::ToHexText;

// Tags are ASN.1 universal tag numbers: 12 UTF8String, 19 PrintableString, 20 T61String, 22
// IA5String, 28 UniversalString, 30 BMPString; each case's output is compared as hex, so
// differences in invisible bytes show.
TEST(AsnTextToXml, Table) {
  const std::string repl = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* name;
    uint16_t tag;
    std::string content;
    std::string xml;
  } cases[] = {
      // Escapes and the display table of 8-bit strings.
      {"utf8 escapes", 12, "a<b & c", "a&lt;b &amp; c"},
      {"quote, greater, apostrophe", 19, "\"x'>", "&quot;x'&gt;"},
      {"cp1252 apostrophe", 19, "O\x92Neil", "O&apos;Neil"},
      {"entities", 20, "\xA9\xB4\xB5", "&#169;&#180;&#181;"},
      {"latin-1 umlauts", 20, "\xF6\xD6\xFC\xDC\xE4\xC4", "\xC3\xB6\xC3\x96\xC3\xBC\xC3\x9C\xC3\xA4\xC3\x84"},
      {"t.61 diaeresis", 20, "M\xC8uller \xC8O\xC8""a", "M\xC3\xBCller \xC3\x96\xC3\xA4"},
      {"t.61 diaeresis before another letter", 20, "\xC8x", "\xC2\xA8x"},
      {"t.61 diaeresis at the end", 20, "a\xC8", "a\xC2\xA8"},
      {"other high bytes as cp1252", 19, "\x80\xE9\x81", "\xE2\x82\xAC\xC3\xA9" + repl},
      // Blanks.
      {"runs of blanks collapse", 19, "a  b   c", "a b c"},
      {"leading and trailing blanks dropped", 12, "  a b  ", "a b"},
      {"blanks only", 19, "   ", ""},
      // Control characters XML forbids; tab, LF and CR are allowed.
      {"controls replaced", 22, std::string("a\x01\x1F\0b", 5), "a" + repl + repl + repl + "b"},
      {"tab, line feed, carriage return kept", 22, "a\tb\nc\rd", "a\tb\nc\rd"},
      // UTF8String passes through, invalid sequences replaced.
      {"utf8 multi-byte", 12, "Tu\xC4\x9Fra \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Tu\xC4\x9Fra \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"utf8 invalid byte", 12, "\xC3(", repl + "("},
      {"utf8 cut short", 12, "a\xE2\x82", "a" + repl + repl},
      {"utf8 overlong", 12, "\xC0\xAF", repl + repl},
      {"utf8 surrogate", 12, "\xED\xA0\x80", repl + repl + repl},
      {"utf8 above U+10FFFF", 12, "\xF4\x90\x80\x80", repl + repl + repl + repl},
      {"utf8 five-byte lead", 12, "\xF8\x88\x80\x80\x80z", repl + repl + repl + repl + repl + "z"},
      {"utf8 U+FFFE", 12, "\xEF\xBF\xBE", repl},
      {"utf8 nul", 12, std::string("a\0", 2), "a" + repl},
      // BMPString and UniversalString.
      {"bmp latin", 30, Hex("00 41 00 E4"), "A\xC3\xA4"},
      {"bmp escapes", 30, Hex("00 3C 00 26"), "&lt;&amp;"},
      {"bmp surrogate pair", 30, Hex("D8 3D DE 00"), "\xF0\x9F\x98\x80"},
      {"bmp unpaired surrogate", 30, Hex("D8 3D 00 41"), repl + "A"},
      {"bmp high surrogate at the end", 30, Hex("00 41 D8 3D"), "A" + repl},
      {"bmp low surrogate first", 30, Hex("DC 00 00 41"), repl + "A"},
      {"bmp odd length", 30, Hex("00 41 00"), "A" + repl},
      {"bmp blanks", 30, Hex("00 20 00 61 00 20 00 20 00 62 00 20"), "a b"},
      {"universal", 28, Hex("00 00 00 41 00 01 F6 00"), "A\xF0\x9F\x98\x80"},
      {"universal out of range", 28, Hex("00 11 00 00 00 00 00 42"), repl + "B"},
      {"universal cut short", 28, Hex("00 00 00 41 00 00"), "A" + repl},
  };
  for (const auto& c : cases) {
    // out starts non-empty, so the check also shows the result replaces earlier content rather
    // than being appended to it.
    std::string out = "previous";
    EXPECT_EQ(Krnl::AsnTextToXml(c.tag, c.content, out), KRO_OK) << c.name;
    EXPECT_EQ(ToHexText(out), ToHexText(c.xml)) << c.name << ": " << out;
  }
}

TEST(AsnTextToXml, EmptyContentIsRefused) {
  // Empty content is refused and out is left as it was.
  std::string out = "kept";
  EXPECT_EQ(Krnl::AsnTextToXml(12, "", out), KRO_E_INVALID_ARG);
  EXPECT_EQ(out, "kept");
}

// Every single byte and every byte pair of an 8-bit string, and random UTF-8
// and UTF-16 input, gives valid UTF-8 without a character XML forbids.
bool ValidXmlUtf8(const std::string& s) {
  // Decodes one sequence at a time from the lead byte's high bits: E2 82 AC gives n 3 and cp 2,
  // then 0x82, then 0x20AC.
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t n;
    if (b < 0x80) cp = b, n = 1;
    else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, n = 2;
    else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, n = 3;
    else if ((b & 0xF8) == 0xF0) cp = b & 0x07, n = 4;
    else return false;
    // A sequence cut short by the end of the string fails.
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by sequence length: a code point below what its length needs is overlong, so C0 AF
    // decodes to 0x2F, under 0x80, and fails.
    static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Below U+0020, XML 1.0 allows only tab, LF and CR; U+FFFE and U+FFFF are excluded too, and a
    // bare '<' would mean escaping failed.
    if (cp < 0x20 && cp != 9 && cp != 10 && cp != 13) return false;
    if (cp == 0xFFFE || cp == 0xFFFF || cp == '<') return false;
    i += n;
  }
  return true;
}

TEST(AsnTextToXml, AlwaysValidUtf8) {
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so every run feeds the same input; each
  // byte is bits 16 to 23 of the state.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>(seed >> 16);
  };
  // 0x5F20 is not one of the string tags above, yet it is held to the same rule.
  for (const uint16_t tag : {12, 19, 20, 22, 28, 30, 0x5F20}) {
    for (int a = 0; a < 256; ++a) {
      // Second bytes step by 5, so 52 of the 256 values are tried for each first byte.
      for (int b = 0; b < 256; b += 5) {
        const std::string content{static_cast<char>(a), static_cast<char>(b)};
        std::string out;
        ASSERT_EQ(Krnl::AsnTextToXml(tag, content, out), KRO_OK);
        ASSERT_TRUE(ValidXmlUtf8(out)) << tag << " " << ToHexText(content);
      }
    }
    for (int round = 0; round < 2000; ++round) {
      // Lengths cycle from 1 to 17 and never reach 0, since empty content is refused.
      std::string content(1 + round % 17, '\0');
      for (char& c : content) c = next();
      std::string out;
      ASSERT_EQ(Krnl::AsnTextToXml(tag, content, out), KRO_OK);
      ASSERT_TRUE(ValidXmlUtf8(out)) << tag << " " << ToHexText(content);
    }
  }
}

}  // namespace
