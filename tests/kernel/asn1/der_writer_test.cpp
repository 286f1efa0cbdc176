// Object model and DER writer: encodings, sizes, views and the OID searches.
#include <gtest/gtest.h>

#include <sstream>

#include "kernel/asn1/der_writer.h"
#include "kernel/asn1/obj_nodes.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

using asn1::AObjRef;
using asn1test::Hex;
using asn1test::ToHexText;

// With the default empty input, only nodes holding their own content encode fully.
std::string Der(const AObjRef& node, const std::string& input = std::string()) {
  return asn1::EncodeToString(*node, input);
}

TEST(DerLengthOctets, ShortAndLongForms) {
  const struct {
    uint64_t length;
    const char* hex;
  } cases[] = {
      {0, "00"},          {127, "7F"},
      {128, "8180"},      {200, "81C8"},
      {255, "81FF"},      {256, "820100"},
      {300, "82012C"},    {65535, "82FFFF"},
      {65536, "83010000"}, {0xFFFFFFFFull, "84FFFFFFFF"},
      {0x100000000ull, "850100000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHexText(asn1::DerLengthOctets(c.length)), c.hex) << c.length;
    // DerLengthSize must equal the length of the octets actually produced.
    EXPECT_EQ(asn1::DerLengthSize(c.length), asn1::DerLengthOctets(c.length).size()) << c.length;
  }
}

TEST(EncodeOidContent, ArcsToBase128) {
  const struct {
    const char* dotted;
    const char* hex;
  } cases[] = {
      {"", ""},
      {"1", ""},
      {"1.2", "2A"},
      {"1.2.16384", "2A818000"},
      {"1.2.840.113549", "2A864886F70D"},
      {"2.5.4.3", "550403"},
      {"1.2.128", "2A8100"},
      {"1.2.0", "2A00"},
      {"2.999", "8837"},
      {"0.0", "00"},
      {"1.2.4294967295", "2A8FFFFFFF7F"},
      {"1.2.4294967296", "2A9080808000"},
      // Not a number: 0, as atol reads it.
      {"1.2.x", "2A00"},
      {"1.2.12abc", "2A0C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHexText(asn1::EncodeOidContentString(c.dotted)), c.hex) << c.dotted;
  }
}

TEST(WriteOidDer, WholeElementAndEmptyText) {
  // The tag 06 and length 09 are written before the 9 content octets.
  std::ostringstream out;
  EXPECT_EQ(asn1::WriteOidDer("1.2.840.113549.1.1.11", out), KRO_OK);
  EXPECT_EQ(ToHexText(out.str()), "06092A864886F70D01010B");
  std::ostringstream none;
  // Empty text is refused and nothing is written.
  EXPECT_EQ(asn1::WriteOidDer("", none), KRO_E_INVALID_ARG);
  EXPECT_TRUE(none.str().empty());
}

TEST(WriteDer, NodeEncodingsAndSizes) {
  // The two-octet tag 0x7F21 is written as 7F 21, as the expected hex shows.
  const AObjRef card = asn1::MakeCObj(0x7F21, 0, 0);
  card->AddChild(asn1::MakeObjFull(0x5F20, Hex("41 42")));
  const AObjRef nested = asn1::MakeCObj(0x30, 0, 0);
  nested->AddChild(asn1::MakeObjEmpty(5));
  nested->AddChild(asn1::MakeOidObj(6, "2.5.4.3"));
  const struct {
    const char* name;
    AObjRef node;
    const char* hex;
  } cases[] = {
      {"octets", asn1::MakeObjFull(4, Hex("01 02 03")), "0403010203"},
      {"null", asn1::MakeObjEmpty(5), "0500"},
      {"empty content", asn1::MakeObjFull(4, ""), "0400"},
      {"oid", asn1::MakeOidObj(6, "2.5.4.3"), "0603550403"},
      {"two-byte tags", card, "7F21055F20024142"},
      {"nested", nested, "30070500060355 0403"},
      {"verbatim", asn1::MakeObjVerbatim(Hex("AA BB")), "AABB"},
      {"empty sequence", asn1::MakeCObj(0x30, 0, 0), "3000"},
  };
  for (const auto& c : cases) {
    const std::string expected = Hex(c.hex);
    EXPECT_EQ(ToHexText(Der(c.node)), ToHexText(expected)) << c.name;
    // EncodedSize must match the written octets for every kind of node.
    EXPECT_EQ(c.node->EncodedSize(), expected.size()) << c.name;
  }
}

TEST(WriteDer, LongContentHeaders) {
  const AObjRef n200 = asn1::MakeObjFull(4, std::string(200, 'x'));
  const AObjRef n300 = asn1::MakeObjFull(4, std::string(300, 'x'));
  // 200 octets of content take header 04 81 C8, giving 3 + 200 = 203; 300 octets take 04 82 01 2C,
  // giving 4 + 300 = 304.
  EXPECT_EQ(ToHexText(Der(n200).substr(0, 3)), "0481C8");
  EXPECT_EQ(n200->EncodedSize(), 203u);
  EXPECT_EQ(ToHexText(Der(n300).substr(0, 4)), "0482012C");
  EXPECT_EQ(n300->EncodedSize(), 304u);
}

TEST(WriteDer, IndefiniteElementIsWrittenDefinite) {
  const AObjRef seq = asn1::MakeCObj(0x30, 0, 0);  // total size 0: read with indefinite length
  seq->AddChild(asn1::MakeObjFull(2, Hex("05")));
  // The single child 02 01 05 is 3 octets, so the written length is 03.
  EXPECT_EQ(ToHexText(Der(seq)), "3003020105");
}

TEST(WriteDer, BoundContentComesFromTheInput) {
  const std::string input = Hex("04 09 01 02 03 04 05 06 07 08 09");
  // Content at offset 2, length 9: header 04 09 plus 9 octets is the whole 11-octet input.
  const AObjRef bound = asn1::MakeObjBound(4, 2, 9);
  EXPECT_EQ(Der(bound, input), input);
  EXPECT_EQ(bound->EncodedSize(), input.size());

  // Content outside the input: nothing is written and the stream fails.
  std::ostringstream out;
  // The 3-octet input cannot hold content from offset 2 through 11.
  bound->WriteDer(out, Hex("04 09 01"));
  EXPECT_TRUE(out.fail());
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(bound->ContentData(Hex("04 09 01")), nullptr);
  EXPECT_EQ(bound->ContentView(Hex("04 09 01"), 0).length, 0u);
}

TEST(ObjectModel, ClassAnswers) {
  // Header 30 0F, then 04 09 whose content 00–08 starts at offset 4, then 05 00 and 01 01: 17
  // octets in all.
  const std::string input = Hex("30 0F 04 09 00 01 02 03 04 05 06 07 08 05 00 01 01");
  const AObjRef verbatim = asn1::MakeObjVerbatim("raw");
  const AObjRef full = asn1::MakeObjFull(0x0C, "a<b");
  const AObjRef bound = asn1::MakeObjBound(4, 4, 9);
  const AObjRef oid = asn1::MakeOidObj(6, "1.2.840");
  const AObjRef empty = asn1::MakeObjEmpty(5);
  const AObjRef seq = asn1::MakeCObj(0x30, 0, 17);

  EXPECT_EQ(verbatim->Tag(), asn1::kNoTag);
  EXPECT_EQ(full->Tag(), 0x0C);
  EXPECT_TRUE(seq->IsConstructed());
  EXPECT_FALSE(oid->IsConstructed());
  EXPECT_TRUE(oid->IsOid());
  EXPECT_FALSE(full->IsOid());
  EXPECT_EQ(full->Children(), nullptr);
  EXPECT_NE(seq->Children(), nullptr);

  // Offset -1 marks a node with no position in the input; verbatim and OID nodes report Length -1
  // too.
  EXPECT_EQ(verbatim->Offset(), -1);
  EXPECT_EQ(verbatim->Length(), -1);
  EXPECT_EQ(full->Offset(), -1);
  EXPECT_EQ(full->Length(), 3);
  EXPECT_EQ(bound->Offset(), 4);
  EXPECT_EQ(bound->Length(), 9);
  EXPECT_EQ(oid->Offset(), -1);
  EXPECT_EQ(oid->Length(), -1);
  EXPECT_EQ(empty->Length(), 0);
  EXPECT_EQ(seq->Offset(), 0);
  EXPECT_EQ(seq->Length(), 17);

  EXPECT_EQ(full->DisplayText(input), "a&lt;b");
  EXPECT_EQ(oid->DisplayText(input), "1.2.840");
  EXPECT_EQ(empty->DisplayText(input), "");
  EXPECT_EQ(seq->DisplayText(input), "");
  EXPECT_EQ(verbatim->DisplayText(input), "");

  EXPECT_EQ(bound->ContentString(input, 0), Hex("00 01 02 03 04 05 06 07 08"));
  // Skipping 7 of the 9 content octets leaves the last two.
  EXPECT_EQ(bound->ContentString(input, 7), Hex("07 08"));
  EXPECT_EQ(bound->ContentString(input, 10), "");  // skip past the content: empty
  // A constructed node with skip 2 gives the input from offset 2 to its end.
  EXPECT_EQ(seq->ContentString(input, 2), input.substr(2));
  // An OID node gives its dotted text, not octets.
  EXPECT_EQ(oid->ContentString(input, 0), "1.2.840");
  EXPECT_EQ(std::string(bound->ContentData(input), 2), Hex("00 01"));
  EXPECT_EQ(empty->ContentData(input), nullptr);
  EXPECT_EQ(seq->ContentData(input), nullptr);

  std::string hex = "unchanged";
  // An empty node leaves the string untouched, while the calls below replace it.
  empty->ToHex(input, hex);
  EXPECT_EQ(hex, "unchanged");
  bound->ToHex(input, hex);
  EXPECT_EQ(hex, "000102030405060708");
  oid->ToHex(input, hex);
  // 840 = 6·128+72 encodes as 86 48, after 2A for 1.2 and the 06 03 header.
  EXPECT_EQ(hex, "06032A8648");  // the whole encoding
  std::string b64;
  // "a<b" encodes as "YTxi", and the output ends with a newline.
  full->ToBase64(input, b64);
  EXPECT_EQ(b64, "YTxi\n");
}

TEST(ObjectModel, ChildGetters) {
  const AObjRef seq = asn1::MakeCObj(0x30, 0, 0);
  const AObjRef a = asn1::MakeObjFull(2, "a");
  const AObjRef set1 = asn1::MakeCObj(0x31, 0, 0);
  const AObjRef b = asn1::MakeObjFull(2, "b");
  const AObjRef set2 = asn1::MakeCObj(0x31, 0, 0);
  // The order is a, set1, b, set2; the Constructed getters count only set1 and set2.
  for (const AObjRef& child : {a, set1, b, set2}) seq->AddChild(child);

  EXPECT_TRUE(seq->Child(0)->SharesWith(a));
  EXPECT_TRUE(seq->Child(3)->SharesWith(set2));
  EXPECT_EQ(seq->Child(4), nullptr);
  EXPECT_TRUE(seq->ChildFromEnd(0)->SharesWith(set2));
  EXPECT_TRUE(seq->ChildFromEnd(3)->SharesWith(a));
  EXPECT_EQ(seq->ChildFromEnd(4), nullptr);
  EXPECT_TRUE(seq->LastChild()->SharesWith(set2));
  EXPECT_TRUE(seq->ConstructedChild(0)->SharesWith(set1));
  EXPECT_TRUE(seq->ConstructedChild(1)->SharesWith(set2));
  EXPECT_EQ(seq->ConstructedChild(2), nullptr);
  EXPECT_TRUE(seq->ConstructedChildFromEnd(0)->SharesWith(set2));
  EXPECT_TRUE(seq->ConstructedChildFromEnd(1)->SharesWith(set1));
  EXPECT_EQ(seq->ConstructedChildFromEnd(2), nullptr);
  EXPECT_EQ(asn1::MakeCObj(0x30, 0, 0)->LastChild(), nullptr);
  EXPECT_EQ(a->Child(0), nullptr);
  EXPECT_EQ(a->LastChild(), nullptr);

  // Leaves take no children.
  a->AddChild(b);
  EXPECT_EQ(a->Children(), nullptr);
}

// SEQUENCE { OID x, value } pairs as in names and extensions.
AObjRef Pair(const std::string& oid, const AObjRef& value) {
  const AObjRef seq = asn1::MakeCObj(0x30, 0, 0);
  seq->AddChild(asn1::MakeOidObj(6, oid));
  seq->AddChild(value);
  return seq;
}

TEST(OidSearch, FindAfterOid) {
  const AObjRef x = asn1::MakeObjFull(0x0C, "X");
  // Starts as a stale node, so a reset on failure can be seen.
  AObjRef found = asn1::MakeObjFull(4, "stale");
  EXPECT_TRUE(Pair("2.5.4.3", x)->FindAfterOid("2.5.4.3", found));
  EXPECT_TRUE(found.SharesWith(x));

  // The OID as last child: false, and the output is reset.
  const AObjRef last = asn1::MakeCObj(0x30, 0, 0);
  last->AddChild(x);
  last->AddChild(asn1::MakeOidObj(6, "2.5.4.3"));
  EXPECT_FALSE(last->FindAfterOid("2.5.4.3", found));
  EXPECT_FALSE(found.IsSet());

  // A last-child hit in a nested node lets the parent's walk go on; a
  // nested hit is found depth-first before a later sibling.
  const AObjRef y = asn1::MakeObjFull(0x0C, "Y");
  const AObjRef z = asn1::MakeObjFull(0x0C, "Z");
  const AObjRef root = asn1::MakeCObj(0x30, 0, 0);
  root->AddChild(last);
  root->AddChild(Pair("2.5.4.3", y));
  root->AddChild(Pair("2.5.4.3", z));
  // The trailing OID inside `last` does not stop the root's walk. The next pair gives y before z
  // is reached.
  EXPECT_TRUE(root->FindAfterOid("2.5.4.3", found));
  EXPECT_TRUE(found.SharesWith(y));
  EXPECT_FALSE(root->FindAfterOid("2.5.4.4", found));

  // An OID directly in the node ends this node's walk even without a sibling.
  const AObjRef stop = asn1::MakeCObj(0x30, 0, 0);
  stop->AddChild(asn1::MakeOidObj(6, "1.2"));
  stop->AddChild(Pair("1.2", y));
  // The first child "1.2" matches, so its next sibling, the whole Pair, is returned instead of
  // being searched.
  EXPECT_TRUE(stop->FindAfterOid("1.2", found));
  EXPECT_TRUE(found->IsConstructed());  // the sibling of the first hit
}

TEST(OidSearch, CollectAndContains) {
  const AObjRef root = asn1::MakeCObj(0x30, 0, 0);
  const AObjRef a = asn1::MakeObjFull(0x0C, "a");
  const AObjRef b = asn1::MakeObjFull(0x0C, "b");
  root->AddChild(Pair("2.5.4.11", a));
  const AObjRef inner = asn1::MakeCObj(0x31, 0, 0);
  inner->AddChild(Pair("2.5.4.11", b));
  inner->AddChild(asn1::MakeOidObj(6, "2.5.4.11"));  // last: nothing after it
  root->AddChild(inner);
  // Walks must tolerate an unset child.
  root->AddChild(AObjRef());  // empty child (clone of verbatim bytes)

  asn1::AObjList list;
  // Collects the node after each matching OID, depth-first. Inner's trailing OID adds nothing.
  root->CollectAfterOid("2.5.4.11", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].SharesWith(a));
  EXPECT_TRUE(list[1].SharesWith(b));

  EXPECT_TRUE(root->ContainsOid("2.5.4.11"));
  // ContainsOid matches a whole OID, not a prefix.
  EXPECT_FALSE(root->ContainsOid("2.5.4"));
  // A node that is itself the OID counts.
  EXPECT_TRUE(asn1::MakeOidObj(6, "1.2")->ContainsOid("1.2"));
  EXPECT_FALSE(a->ContainsOid("1.2"));
}

TEST(ObjectModel, CloneIsIndependentOfTheInput) {
  const std::string input = Hex("30 0D 04 09 00 01 02 03 04 05 06 07 08 05 00");
  const AObjRef seq = asn1::MakeCObj(0x30, 0, 15);
  seq->AddChild(asn1::MakeObjBound(4, 4, 9));
  seq->AddChild(asn1::MakeObjEmpty(5));
  seq->AddChild(asn1::MakeObjVerbatim("v"));

  const AObjRef copy = seq->Clone(input);
  ASSERT_TRUE(copy.IsSet());
  EXPECT_EQ(copy->Offset(), 0);
  EXPECT_EQ(copy->Length(), 15);
  ASSERT_EQ(copy->Children()->size(), 3u);
  // The bound child becomes an ObjFull holding its own copy of the content.
  EXPECT_NE(dynamic_cast<const asn1::ObjFull*>(copy->Child(0)->Get()), nullptr);
  EXPECT_FALSE(copy->Child(2)->IsSet());  // verbatim bytes are not cloned
  // The clone writes without the input; the empty child writes nothing.
  EXPECT_EQ(ToHexText(Der(copy)), ToHexText(input));
  EXPECT_EQ(copy->EncodedSize(), input.size());
  EXPECT_FALSE(asn1::MakeObjVerbatim("v")->Clone(input).IsSet());
}

}  // namespace
