// DER parser: trees of valid input, decode errors, limits and nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "kernel/asn1/der_writer.h"
#include "kernel/asn1/oid_text.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/asn1/text_codecs.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

using asn1::AObjRef;
using asn1::ParseResult;
using asn1test::Hex;
using asn1test::TreeText;

// Keeps the parser's return value beside the result, because the result can hold a tree even when
// parsing fails.
struct Parsed {
  bool ok;
  ParseResult result;
};

// The limits always go in as pointers to values, so a 0 here reaches the parser as a set limit.
// Tests that need null limits call ParseDerTree or the parser object directly.
Parsed Parse(const std::string& input, unsigned depth = 0, unsigned length = 0) {
  Parsed p{};
  p.ok = asn1::ParseDerTree(input, &p.result, &depth, &length);
  return p;
}

// Sixteen content octets, more than the length limit of 10 that the cut cases use.
const std::string k16 = "000102030405060708090A0B0C0D0E0F";

// tree is the expected TreeText of the result, and complete says whether nothing was cut. Going by
// the case names, up to eight primitive content octets appear copied (F02:05), while nine or more
// appear bound by content offset and length (B04@4+9). A cut element appears as V: followed by its
// whole encoding.
struct ValidCase {
  const char* name;
  std::string hex;
  unsigned depth;
  unsigned length;
  std::string tree;
  bool complete;
};

TEST(ParseDer, ValidInputs) {
  const ValidCase cases[] = {
      {"sequence", "30 03 02 01 05", 0, 0, "C30@0+5{F02:05}", true},
      {"trailing element ignored", "30 03 02 01 05 04 01 00", 0, 0, "C30@0+5{F02:05}", true},
      {"indefinite", "30 80 02 01 05 00 00", 0, 0, "C30@0+0{F02:05}", true},
      {"indefinite then garbage", "30 80 00 00 FF FF", 0, 0, "C30@0+0{}", true},
      {"empty sequence", "30 00", 0, 0, "C30@0+2{}", true},
      {"nine bytes are bound", "30 0B 04 09 00 01 02 03 04 05 06 07 08", 0, 0,
       "C30@0+13{B04@4+9}", true},
      {"eight bytes are copied", "30 0A 04 08 00 01 02 03 04 05 06 07", 0, 0,
       "C30@0+12{F04:0001020304050607}", true},
      {"null", "30 02 05 00", 0, 0, "C30@0+4{E05}", true},
      {"oid", "30 05 06 03 2A 86 48", 0, 0, "C30@0+7{O:1.2.840}", true},
      {"oid 2.999", "30 04 06 02 88 37", 0, 0, "C30@0+6{O:2.999}", true},
      {"0x37 read as a primitive", "30 03 37 01 AA", 0, 0, "C30@0+5{F37:AA}", true},
      {"context tags", "30 07 A0 03 02 01 02 80 00", 0, 0, "C30@0+9{CA0@2+5{F02:02} F80:}",
       true},
      {"card-verifiable certificate", "7F 21 0C 5F 20 02 41 42 7F 4C 00 7F 60 01 AA", 0, 0,
       "C7F21@0+15{B5F20@6+2 C7F4C@8+3{} B7F60@14+1}", true},
      {"0x67 definite", "67 03 02 01 05", 0, 0, "C67@0+5{F02:05}", true},
      {"indefinite inside definite", "30 09 30 80 02 01 05 00 00 05 00", 0, 0,
       "C30@0+11{C30@2+0{F02:05} E05}", true},
      {"indefinite ends at the parent's end", "30 04 30 80 00 00", 0, 0, "C30@0+6{C30@2+0{}}",
       true},
      {"nested indefinite", "30 80 31 80 02 01 01 00 00 02 01 02 00 00", 0, 0,
       "C30@0+0{C31@2+0{F02:01} F02:02}", true},
      {"long-form length", "30 81 03 02 01 05", 0, 0, "C30@0+6{F02:05}", true},
      // Limits.
      {"top level cut", "30 12 04 10" + k16, 0, 10, "C30@0+20{V:0410" + k16 + "}", false},
      {"second level cut", "30 17 30 12 04 10" + k16 + "02 01 05", 1, 10,
       "C30@0+25{C30@2+20{V:0410" + k16 + "} F02:05}", false},
      {"size at the limit is not cut", "30 12 04 10" + k16, 0, 20, "C30@0+20{B04@4+16}", true},
      {"depth within the limit is not cut", "30 12 04 10" + k16, 1, 10, "C30@0+20{B04@4+16}",
       true},
      {"indefinite is never cut", "30 80 04 10" + k16 + "00 00", 0, 10, "C30@0+0{B04@4+16}",
       true},
      {"no length limit, no cut", "30 12 04 10" + k16, 0, 0, "C30@0+20{B04@4+16}", true},
  };
  // Each valid case must parse. The trailing-element and indefinite-then-garbage cases show that
  // bytes after the first top-level element are left unread.
  for (const auto& c : cases) {
    const Parsed p = Parse(Hex(c.hex), c.depth, c.length);
    EXPECT_TRUE(p.ok) << c.name;
    EXPECT_EQ(p.result.complete, c.complete) << c.name;
    EXPECT_EQ(TreeText(p.result.tree), c.tree) << c.name;
  }
}

// Cut content above 64 KiB is not copied into its verbatim node: the node
// reads it from the input it was parsed from and gives what a copy gave.
TEST(ParseDer, LargeCutContentIsReadFromTheInput) {
  std::string content(100000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 1);
  // 83 01 86 A0 is a three-octet long-form length of 100000. The SEQUENCE's 01 86 A5 adds the
  // OCTET STRING's five header octets.
  const std::string element = std::string("\x04\x83\x01\x86\xA0", 5) + content;  // 100000 octets
  const std::string input = std::string("\x30\x83\x01\x86\xA5", 5) + element;
  // Depth 0 and length 10 make the 100000-octet child a cut node.
  const Parsed p = Parse(input, 0, 10);
  ASSERT_TRUE(p.ok);
  EXPECT_FALSE(p.result.complete);
  ASSERT_TRUE(p.result.tree.IsSet());
  const AObjRef* cut = p.result.tree->Child(0);
  ASSERT_NE(cut, nullptr);
  const asn1::AObj& node = **cut;
  // The cut node has no tag and an offset of -1, yet its encoded size is the whole child element,
  // header included.
  EXPECT_EQ(node.Tag(), asn1::kNoTag);
  EXPECT_EQ(node.Offset(), -1);
  EXPECT_EQ(node.EncodedSize(), element.size());
  EXPECT_EQ(node.ContentString(input, 0), element);
  EXPECT_EQ(node.ContentView(input, 0).View(), element);
  EXPECT_EQ(std::string(node.ContentData(input), element.size()), element);
  std::string hex;
  node.ToHex(input, hex);
  std::string expectedHex;
  Krnl::HexEncode(element, expectedHex);
  EXPECT_EQ(hex, expectedHex);
  std::ostringstream der;
  node.WriteDer(der, input);
  EXPECT_EQ(der.str(), element);
  // Cloning this node yields an unset reference rather than a copy of the large content.
  EXPECT_FALSE(node.Clone(input).IsSet());

  // Read against bytes it does not lie in: nothing, and a failed write.
  const std::string shorter = input.substr(0, 1000);
  // The first 1000 bytes do not contain the element's range, so every read comes back empty, null
  // or invalid.
  EXPECT_EQ(node.ContentString(shorter, 0), "");
  EXPECT_EQ(node.ContentData(shorter), nullptr);
  EXPECT_FALSE(node.ContentView(shorter, 0).IsValid());
  std::ostringstream failed;
  node.WriteDer(failed, shorter);
  EXPECT_TRUE(failed.fail());
}

TEST(ParseDer, DecodeErrors) {
  const struct {
    const char* name;
    std::string hex;
  } cases[] = {
      {"primitive top level", "02 01 05"},
      {"oid top level", "06 01 2A"},
      {"two-byte-tag leaf top level", "5F 20 01 41"},
      {"7F leaf top level", "7F 60 01 AA"},
      {"end-of-contents top level", "00 00"},
      {"missing length", "30"},
      {"missing long-form length octet", "30 81"},
      {"content past the input", "30 05 02 01"},
      {"declared length past the input", "30 82 01 00 02 01 05"},
      {"child longer than its parent", "30 03 02 02 05 00"},
      {"end-of-contents in a definite element", "30 04 02 01 05 00"},
      {"end-of-contents in an empty definite element", "30 02 00 00"},
      {"end-of-contents with a length", "30 80 00 01 00"},
      {"indefinite left open", "30 80 02 01 05"},
      {"outer indefinite left open", "30 80 30 80 00 00"},
      {"indefinite runs past its parent", "30 03 30 80 00 00"},
      {"indefinite primitive", "30 80 04 80 00 00 00 00"},
      {"indefinite oid", "30 80 06 80 00 00"},
      {"0x67 indefinite", "67 80 02 01 05 00 00"},
      {"two-byte tag indefinite", "30 80 5F 20 80 00 00 00 00"},
      {"7F21 indefinite", "7F 21 80 00 00"},
      {"two-byte tag cut short", "30 01 5F"},
      {"high tag number 1F", "30 03 1F 01 00"},
      {"high tag number 9F", "30 04 9F 22 01 00"},
      {"high tag number 3F", "3F 01 00"},
      {"high tag number BF", "30 03 BF 22 00"},
      {"null with content", "30 03 05 01 00"},
      {"empty oid", "30 02 06 00"},
      {"oid with a 0x80 lead octet", "30 04 06 02 80 01"},
      {"oid ending inside an arc", "30 03 06 01 81"},
      {"four length octets of FF", "30 84 FF FF FF FF 00"},
      {"eight length octets of FF", "30 88 FF FF FF FF FF FF FF FF 00"},
      {"nine length octets", "30 89 00 00 00 00 00 00 00 00 03 02 01 05"},
      {"reserved length octet", "30 FF"},
      {"giant child length", "30 0A 04 88 FF FF FF FF FF FF FF FF"},
      {"child length just past its parent", "30 06 04 84 00 00 00 03 00 00"},
  };
  // Every malformed input fails and leaves complete false. The limited parse at 587 must fail the
  // same way, so no error can be hidden by cutting.
  for (const auto& c : cases) {
    const Parsed p = Parse(Hex(c.hex));
    EXPECT_FALSE(p.ok) << c.name;
    EXPECT_FALSE(p.result.complete) << c.name;
    // The same with limits set.
    EXPECT_FALSE(Parse(Hex(c.hex), 2, 10000).ok) << c.name;
  }
}

TEST(ParseDer, EmptyInputLeavesTheResultUntouched) {
  ParseResult result;
  result.tree = asn1::MakeObjEmpty(5);
  result.complete = true;
  // Empty input returns false without writing to the result: the prior tree and complete flag stay
  // as set above.
  EXPECT_FALSE(asn1::ParseDerTree(std::string(), &result, nullptr, nullptr));
  EXPECT_TRUE(result.complete);
  EXPECT_TRUE(result.tree.IsSet());
  // A null result pointer makes even a valid SEQUENCE fail.
  EXPECT_FALSE(asn1::ParseDerTree(Hex("30 00"), nullptr, nullptr, nullptr));
}

TEST(ParseDer, NodesBuiltBeforeAnErrorStay) {
  // The second INTEGER declares 5 content octets but only 1 is left. The first INTEGER is already
  // in the tree and remains there, and the root keeps its 8-octet size.
  const Parsed p = Parse(Hex("30 06 02 01 05 02 05 01"));
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(TreeText(p.result.tree), "C30@0+8{F02:05}");
}

TEST(ParseDer, ParserObjectAndNullLimits) {
  const Krnl::RefPtr<asn1::CAbstrParser> parser = asn1::CreateDerParser();
  ASSERT_TRUE(parser.IsSet());
  ParseResult result;
  const std::string input = Hex("30 12 04 10" + k16);
  EXPECT_TRUE(parser->Parse(input, &result, nullptr, nullptr));
  EXPECT_TRUE(result.complete);
  const unsigned depth = 0;
  EXPECT_TRUE(parser->Parse(input, &result, &depth, nullptr));  // no length limit
  EXPECT_TRUE(result.complete);
  const unsigned length = 10;
  // With depth null and length 10, the 18-octet OCTET STRING under the root is cut, as at depth 0.
  EXPECT_TRUE(parser->Parse(input, &result, nullptr, &length));  // depth 0
  EXPECT_FALSE(result.complete);
}

TEST(ParseDer, IndefiniteViewsEndAtTheirEndOfContents) {
  const std::string input = Hex("30 80 30 80 02 01 05 00 00 02 01 06 00 00 AA BB");
  const Parsed p = Parse(input);
  ASSERT_TRUE(p.ok);
  const AObjRef& root = p.result.tree;
  // The indefinite root covers its own 14 octets up to and including its closing 00 00, but not
  // the trailing AA BB.
  EXPECT_EQ(root->ContentString(input, 0), input.substr(0, 14));
  const AObjRef inner = *root->Child(0);
  // The inner element starts at offset 2 and runs for 7 octets: 30 80 02 01 05 00 00.
  EXPECT_EQ(inner->ContentString(input, 0), input.substr(2, 7));
  const Krnl::ByteView view = root->ContentView(input, 0);
  EXPECT_LE(uint64_t{view.offset} + view.length, input.size());

  // Definite: the element's bytes from its first byte, `skip` left out.
  const std::string def = Hex("30 03 02 01 05 FF");
  const Parsed d = Parse(def);
  // A skip of 2 drops the 30 03 header. A skip of 6 is past the 5-octet element, giving "".
  EXPECT_EQ(d.result.tree->ContentString(def, 2), Hex("02 01 05"));
  EXPECT_EQ(d.result.tree->ContentString(def, 6), "");  // skip past the element
}

// SEQUENCE { OID } around the given OID content octets.
std::string OidSequence(const std::string& content) {
  // DerLengthOctets picks the long form when needed, so arcs longer than 127 octets (as in the cap
  // test) still make well-formed wrappers.
  const std::string oid = Hex("06") + asn1::DerLengthOctets(content.size()) + content;
  return Hex("30") + asn1::DerLengthOctets(oid.size()) + oid;
}

TEST(ParseDer, OidArcsOfAnySize) {
  // Encodings made by `openssl asn1parse -genstr OID:...`.
  const struct {
    const char* content;
    const char* dotted;
  } cases[] = {
      {"88 37", "2.999"},
      {"69 00", "2.25.0"},
      {"00", "0.0"},
      {"27", "0.39"},
      {"28", "1.0"},
      {"4F", "1.39"},
      {"50", "2.0"},
      {"7F", "2.47"},
      {"81 00", "2.48"},
      {"2A 90 80 80 80 00", "1.2.4294967296"},
      {"2A 81 80 80 80 80 80 80 80 80 00", "1.2.9223372036854775808"},  // 2^63
      {"69 83 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 7F",
       "2.25.340282366920938463463374607431768211455"},  // 2^128 - 1
      {"69 83 F0 9D A7 EB CF DE E0 C7 A1 A7 B2 C0 94 8C C8 F9 D7 76",
       "2.25.329800735698586629295641978511506172918"},
      // A first subidentifier beyond 64 bits: 2^70 + 80 - 80.
      {"81 80 80 80 80 80 80 80 80 80 50", "2.1180591620717411303424"},
  };
  // The first subidentifier X decodes to 0.X below 40, to 1.(X-40) below 80, and otherwise to
  // 2.(X-80). For example, 81 00 is 128, so 2.48, and 88 37 is 1079, so 2.999.
  for (const auto& c : cases) {
    const std::string input = OidSequence(Hex(c.content));
    const Parsed p = Parse(input);
    ASSERT_TRUE(p.ok) << c.dotted;
    const AObjRef oid = *p.result.tree->Child(0);
    EXPECT_EQ(oid->DisplayText(input), c.dotted);
    // Written back from the dotted text, byte for byte.
    EXPECT_EQ(asn1::EncodeToString(*p.result.tree, input), input) << c.dotted;
  }
}

TEST(ParseDer, OidArcSizeCap) {
  // The longest subidentifier accepted, then one octet more.
  std::string arc(asn1::kMaxOidArcOctets - 1, '\xFF');
  arc.push_back('\x7F');
  // 2A is the first subidentifier, then an arc of exactly kMaxOidArcOctets octets: continuation
  // octets ending in 7F.
  const std::string atCap = OidSequence(Hex("2A") + arc);
  const Parsed p = Parse(atCap);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(asn1::EncodeToString(*p.result.tree, atCap), atCap);
  // One extra FF continuation octet takes the arc one past the cap, and the parse fails.
  EXPECT_FALSE(Parse(OidSequence(Hex("2A FF") + arc)).ok);
}

// Depth of the deepest node.
size_t Depth(const AObjRef& node) {
  // Unset and primitive nodes count 0, and each constructed level adds 1, so a chain of n
  // SEQUENCEs has depth n.
  if (!node.IsSet() || !node->IsConstructed()) return 0;
  size_t deepest = 0;
  for (const AObjRef& child : *node->Children()) deepest = std::max(deepest, Depth(child));
  return deepest + 1;
}

std::string Repeat(const std::string& bytes, size_t n) {
  std::string out;
  out.reserve(bytes.size() * n);
  for (size_t i = 0; i < n; ++i) out += bytes;
  return out;
}

TEST(ParseDer, NestingCap) {
  const size_t cap = asn1::kMaxNestingDepth;
  const std::string open = Hex("30 80");
  const std::string close = Hex("00 00");

  // cap indefinite SEQUENCEs, each closed by its own 00 00, reach exactly the cap. One more level
  // at 716 is rejected.
  const Parsed atCap = Parse(Repeat(open, cap) + Repeat(close, cap));
  EXPECT_TRUE(atCap.ok);
  EXPECT_EQ(Depth(atCap.result.tree), cap);
  EXPECT_FALSE(Parse(Repeat(open, cap + 1) + Repeat(close, cap + 1)).ok);

  // Definite nesting: 30 00 innermost, each level wrapping the next.
  std::string nested = Hex("30 00");
  // The innermost 30 00 is already one level, so the loop adds cap - 1 wrappers to reach cap
  // levels in total.
  for (size_t i = 1; i < cap; ++i) nested = Hex("30") + asn1::DerLengthOctets(nested.size()) + nested;
  EXPECT_TRUE(Parse(nested).ok);
  nested = Hex("30") + asn1::DerLengthOctets(nested.size()) + nested;
  EXPECT_FALSE(Parse(nested).ok);

  // 100000 open elements: an error, the partial tree no deeper than the cap,
  // and every tree operation finishes on it.
  const std::string deep = Repeat(open, 100000);
  // No element is ever closed, so the parse fails, yet the partial tree is kept and stops at the
  // cap.
  const Parsed p = Parse(deep);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(Depth(p.result.tree), cap);
  // Cloning, encoding, ContainsOid and CollectAfterOid must each finish on this cap-deep partial
  // tree. The encoding's length must also equal the copy's EncodedSize.
  const AObjRef copy = p.result.tree->Clone(deep);
  EXPECT_EQ(asn1::EncodeToString(*copy, deep).size(), copy->EncodedSize());
  EXPECT_FALSE(p.result.tree->ContainsOid("1.2"));
  asn1::AObjList list;
  p.result.tree->CollectAfterOid("1.2", list);
  EXPECT_TRUE(list.empty());
  // With limits as well.
  EXPECT_FALSE(Parse(deep, 5, 10000).ok);
}

}  // namespace
