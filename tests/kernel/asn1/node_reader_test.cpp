/*
 * Checks the node readers against trees that ParseDerTree builds from hex text: the ChildCursor
 * that walks a constructed node's children, and the readers for OIDs, BOOLEANs, small INTEGERs and
 * named bits. Each test parses into a Tree, which keeps the input next to the root because the
 * readers are handed that input with each node. The table tests wrap one element in a SEQUENCE and
 * compare each reader's answer per case.
 */
#include "kernel/asn1/node_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/asn1/parse_der.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

using asn1::ChildCursor;
using asn1::Node;
using asn1test::Hex;

// The input is kept beside the root so that every read can be handed the same bytes the tree was
// parsed from.
struct Tree {
  asn1::Input input;
  Node root;
};

// Null depth and length pointers are passed, so nothing is cut. A failed parse is reported with
// the hex, but the Tree is still returned with whatever tree the result holds.
Tree Parse(const std::string& hex) {
  Tree t;
  t.input = Krnl::MakeRef<std::string>(Hex(hex));
  asn1::ParseResult result;
  EXPECT_TRUE(asn1::ParseDerTree(*t.input, &result, nullptr, nullptr)) << hex;
  t.root = result.tree;
  return t;
}

// SEQUENCE { [0] { INTEGER 2 }, INTEGER 5, BOOLEAN TRUE, [1] 01 }
TEST(NodeReaderTest, CursorTakesRequiredAndOptionalChildrenByTag) {
  // 0E is 14 content octets: 5 for [0] { INTEGER 2 }, then 3 each for the INTEGER, the BOOLEAN and
  // [1].
  const Tree t = Parse("30 0E A0 03 02 01 02 02 01 05 01 01 FF 81 01 01");
  ChildCursor fields(t.root);
  Node version;
  Node serial;
  Node flag;
  Node unique;
  Node absent;
  ASSERT_TRUE(fields.Optional(asn1::ContextConstructed(0), version));
  // A wrong tag takes nothing and leaves the cursor where it was.
  EXPECT_FALSE(fields.Optional(asn1::ContextConstructed(0), absent));
  EXPECT_FALSE(fields.Required(asn1::kTagBoolean, flag));
  // Only the [0] child has been taken so far; both failed calls left the count at 1.
  EXPECT_EQ(fields.Position(), 1u);
  ASSERT_TRUE(fields.Required(asn1::kTagInteger, serial));
  // Next takes the following child whatever its tag, here the BOOLEAN.
  ASSERT_TRUE(fields.Next(flag));
  EXPECT_FALSE(fields.Optional(asn1::ContextTag(2), absent));
  ASSERT_TRUE(fields.Optional(asn1::ContextTag(1), unique));
  EXPECT_TRUE(fields.AtEnd());
  // Every child is taken, so Next fails, and absent stays unset after each failed call.
  EXPECT_FALSE(fields.Next(absent));
  EXPECT_FALSE(absent.IsSet());

  int64_t value = 0;
  // version is the [0] wrapper, and its first child is the INTEGER 2.
  EXPECT_TRUE(asn1::ReadSmallInteger(asn1::NodeChild(version, 0), t.input, value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(asn1::IsTrueBoolean(flag, t.input));
  EXPECT_EQ(asn1::NodeHex(unique, t.input), "01");
}

TEST(NodeReaderTest, CursorOverUnsetOrPrimitiveNodeIsEmpty) {
  ChildCursor none{Node()};
  Node out;
  EXPECT_TRUE(none.AtEnd());
  EXPECT_FALSE(none.Next(out));
  const Tree t = Parse("30 03 02 01 05");
  ChildCursor primitive(asn1::NodeChild(t.root, 0));
  EXPECT_TRUE(primitive.AtEnd());
  EXPECT_EQ(primitive.PeekTag(), asn1::kNoTag);
}

// A string holding dotted text never reads as an OID; only FF is TRUE.
TEST(NodeReaderTest, PrimitivesTestTheirTag) {
  struct Case {
    const char* name;
    const char* element;  // inside SEQUENCE {}
    std::string oid;
    bool isTrue;
  };
  const Case cases[] = {
      {"oid", "06 03 55 1D 0F", "2.5.29.15", false},
      {"utf8 dotted text", "0C 09 32 2E 35 2E 32 39 2E 31 35", "", false},
      {"boolean FF", "01 01 FF", "", true},
      {"boolean 01", "01 01 01", "", false},
      {"octet string FF", "04 01 FF", "", false},
      {"empty boolean", "01 00", "", false},
  };
  for (const Case& c : cases) {
    const std::string element = Hex(c.element);
    // The SEQUENCE length is one short-form octet holding the element's size, so elements must
    // stay under 128 octets; "06 03 55 1D 0F" is 5 octets, giving a length of 05.
    const Tree t = Parse("30 " + asn1test::ToHexText(std::string(1, static_cast<char>(
                                     element.size()))) + c.element);
    const Node node = asn1::NodeChild(t.root, 0);
    EXPECT_EQ(asn1::OidText(node, t.input), c.oid) << c.name;
    EXPECT_EQ(asn1::IsTrueBoolean(node, t.input), c.isTrue) << c.name;
  }
}

TEST(NodeReaderTest, SmallIntegers) {
  struct Case {
    const char* name;
    const char* integer;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {"zero", "02 01 00", true, 0},
      {"negative", "02 01 FF", true, -1},
      {"sign octet", "02 02 00 80", true, 128},
      {"eight octets", "02 08 7F FF FF FF FF FF FF FF", true, INT64_MAX},
      {"nine octets", "02 09 00 FF FF FF FF FF FF FF FF", false, 0},
      {"enumerated", "0A 01 01", false, 0},
  };
  for (const Case& c : cases) {
    const std::string element = Hex(c.integer);
    const Tree t = Parse("30 " + asn1test::ToHexText(std::string(1, static_cast<char>(
                                     element.size()))) + c.integer);
    int64_t value = 0;
    // The value is compared only when the read succeeds, since the failing cases set no
    // expectation for it.
    EXPECT_EQ(asn1::ReadSmallInteger(asn1::NodeChild(t.root, 0), t.input, value), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.name;
    }
  }
}

// The first octet is the unused-bit count. 07 over 86 80 leaves the nine bits 10000110 1. A single
// bit from 07 80 is padded with zeros to nine characters, content with no bit octets gives "", and
// a count of 3 keeps only the first three bits of FF.
TEST(NodeReaderTest, NamedBits) {
  EXPECT_EQ(asn1::NamedBits(Hex("07 80"), 9), "100000000");
  EXPECT_EQ(asn1::NamedBits(Hex("07 86 80"), 9), "100001101");
  EXPECT_EQ(asn1::NamedBits(Hex("00"), 9), "");
  EXPECT_EQ(asn1::NamedBits(Hex("00 FF"), 3), "111");
}

}  // namespace
