// Names: decoding of Name and GeneralNames, the <DName>/<RDName>/<GName>
// writers, short names, directory-name bytes, the TextTuple hand-over and
// the XML text escaping.
#include "modules/pkix/names/names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "kernel/export/export_alloc.h"
#include "modules/pkix/names/name_export.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/xml/xml_text.h"
#include "tests/modules/pkix/ext_support.h"

namespace {

using namespace x509test;

constexpr const char* kCN = "2.5.4.3";
constexpr const char* kO = "2.5.4.10";
constexpr const char* kOU = "2.5.4.11";
constexpr const char* kC = "2.5.4.6";
constexpr const char* kSerial = "2.5.4.5";

std::string Bmp(const std::u16string& text) {
  std::string content;
  for (const char16_t c : text) {
    content += static_cast<char>(c >> 8);
    content += static_cast<char>(c & 0xFF);
  }
  return Tlv(0x1E, content);
}

// Uses EXPECT rather than ASSERT, so a failed decode still returns whatever the record holds and
// the calling test goes on to compare its output.
x509::NameRecord DecodeNameDer(const Tree& tree) {
  x509::NameRecord record;
  EXPECT_TRUE(x509::DecodeName(record, tree.root, tree.input));
  return record;
}

// Parses the DER, decodes it as a Name and returns the <DName> text.
std::string DNameXml(const std::string& der) {
  const Tree tree = Parse(der);
  std::ostringstream out;
  x509::WriteDNameXml(DecodeNameDer(tree), out);
  return out.str();
}

// The second RDN is one SET holding two attributes; the writer flattens RDN boundaries away and
// emits one OID element per attribute, in the order they are encoded.
TEST(NamesTest, MultiValuedRdnGivesOnePairPerAttributeInEncodingOrder) {
  const std::string der =
      Seq({Rdn(kC, Printable("DE")),
           Set({Seq({Oid(kCN), Utf8("Alice")}), Seq({Oid(kSerial), Printable("0042")})})});
  EXPECT_EQ(DNameXml(der),
            "<DName>\n"
            "<OID val=\"2.5.4.6\">DE</OID>\n"
            "<OID val=\"2.5.4.3\">Alice</OID>\n"
            "<OID val=\"2.5.4.5\">0042</OID>\n"
            "</DName>\n");
}

// The T61String octet 0xFC comes out as C3 BC, so this case expects T61 text to be read as
// Latin-1, while "&" and "<>" in the UTF8String are escaped.
TEST(NamesTest, StringTypesBecomeUtf8AndMarkupIsEscaped) {
  // UTF8String, BMPString beyond Latin-1, T61String with a Latin-1 letter.
  const std::string der = Seq({Rdn(kO, Utf8("Pr\xC3\xBC"
                                            "f & <Co>")),
                               Rdn(kOU, Bmp(u"\u03A9mega")), Rdn(kCN, Tlv(0x14, "M\xFCller"))});
  const std::string xml = DNameXml(der);
  EXPECT_EQ(xml,
            "<DName>\n"
            "<OID val=\"2.5.4.10\">Pr\xC3\xBC"
            "f &amp; &lt;Co&gt;</OID>\n"
            "<OID val=\"2.5.4.11\">\xCE\xA9mega</OID>\n"
            "<OID val=\"2.5.4.3\">M\xC3\xBCller</OID>\n"
            "</DName>\n");
  // The escaped output must also pass XmlProblem with nothing reported.
  EXPECT_EQ(XmlProblem(xml), "");
}

// Compares the two writers on a constructed value; DName and RDName differ only in how they write
// the value's text.
TEST(NamesTest, ConstructedValuesInDNameAndRDName) {
  // An attribute whose value is a SET of two strings (a directory attribute).
  const std::string der =
      Seq({Seq({Oid("1.3.6.1.5.5.7.9.4"), Set({Printable("DE"), Printable("FR")})})});
  const Tree tree = Parse(der);
  const x509::NameRecord record = DecodeNameDer(tree);
  std::ostringstream dname;
  std::ostringstream rdname;
  x509::WriteDNameXml(record, dname);
  x509::WriteRDNameXml(record, rdname);
  // DName joins the SET's strings, each followed by one space ("DE FR "), while RDName writes the
  // element with empty text.
  EXPECT_EQ(dname.str(), "<DName>\n<OID val=\"1.3.6.1.5.5.7.9.4\">DE FR </OID>\n</DName>\n");
  EXPECT_EQ(rdname.str(), "<RDName>\n<OID val=\"1.3.6.1.5.5.7.9.4\"></OID>\n</RDName>\n");
}

TEST(NamesTest, DecodeNameRefusesWhatIsNoName) {
  x509::NameRecord record;
  const Tree primitive = Parse(Seq({Printable("x")}));
  // Refused inputs: an empty node, empty input octets, and a node that is a primitive
  // PrintableString rather than a SEQUENCE.
  EXPECT_FALSE(x509::DecodeName(record, {}, primitive.input));
  EXPECT_FALSE(x509::DecodeName(record, primitive.root, {}));
  EXPECT_FALSE(x509::DecodeName(record, *primitive.root->Child(0), primitive.input));
  // An empty Name decodes to no pairs.
  const Tree empty = Parse(Seq({}));
  // The same record is reused after the failed calls; an empty SEQUENCE still decodes
  // successfully.
  EXPECT_TRUE(x509::DecodeName(record, empty.root, empty.input));
  EXPECT_TRUE(record.pairs.empty());
}

// Precedence: the last CN anywhere in the Name wins; without a CN the last OU; without either the
// O; otherwise the result is empty.
TEST(NamesTest, ShortNameIsTheLastCnElseOuElseO) {
  const struct {
    const char* label;
    std::vector<std::string> rdns;
    std::string expected;
  } cases[] = {
      {"later CN wins",
       {Rdn(kCN, Utf8("First")), Rdn(kO, Utf8("Org")), Rdn(kCN, Utf8("Second"))},
       "Second"},
      {"last OU without CN",
       {Rdn(kOU, Utf8("Unit 1")), Rdn(kO, Utf8("Org")), Rdn(kOU, Utf8("Unit 2"))},
       "Unit 2"},
      {"O alone", {Rdn(kC, Printable("DE")), Rdn(kO, Utf8("Org"))}, "Org"},
      {"none of the three", {Rdn(kC, Printable("DE")), Rdn(kSerial, Printable("1"))}, ""},
      {"escaped like DisplayText", {Rdn(kCN, Utf8("a<b"))}, "a&lt;b"},
  };
  for (const auto& c : cases) {
    const Tree tree = Parse(Seq(c.rdns));
    // The result is escaped, so "a<b" is expected as "a&lt;b".
    EXPECT_EQ(x509::ShortName(DecodeNameDer(tree)), c.expected) << c.label;
  }
}

// --- GeneralNames -------------------------------------------------------------

std::string GNamesXml(const std::string& der, x509::GeneralNamesRecord* keep = nullptr) {
  // Decodes a GeneralNames list and writes it; if keep is given, a copy of the decoded record is
  // stored there.
  const Tree tree = Parse(der);
  x509::GeneralNamesRecord record;
  EXPECT_TRUE(x509::DecodeGeneralNames(record, tree.root, tree.input));
  std::ostringstream out;
  x509::WriteGNamesXml(record, out);
  if (keep != nullptr) *keep = record;
  return out.str();
}

// The Type value is the GeneralName choice tag number; -1 marks a tag/form pairing that has no
// defined type, and then no Name line is written.
TEST(GeneralNamesTest, WriterShowsEachChoice) {
  // Holds two RDNs so the directoryName case shows that each attribute becomes its own OID
  // element.
  const std::string dirName = Seq({Rdn(kC, Printable("DE")), Rdn(kCN, Utf8("Dir"))});
  const struct {
    const char* label;
    std::string element;
    std::string body;
  } cases[] = {
      {"rfc822Name", Ctx(1, "a@example.org", false),
       "<Type val=\"1\"/>\n<Name val=\"a@example.org\"/>\n"},
      {"dNSName", Ctx(2, "www.example.org", false),
       "<Type val=\"2\"/>\n<Name val=\"www.example.org\"/>\n"},
      {"URI with markup", Ctx(6, "http://x/?a=1&b=<2>", false),
       "<Type val=\"6\"/>\n<Name val=\"http://x/?a=1&amp;b=&lt;2&gt;\"/>\n"},
      {"iPAddress", Ctx(7, Unhex("C0A80001"), false),
       "<Type val=\"7\"/>\n<Name val=\"C0A80001\"/>\n"},
      {"directoryName", Ctx(4, dirName, true),
       "<Type val=\"4\"/>\n<OID val=\"2.5.4.6\">DE</OID>\n<OID val=\"2.5.4.3\">Dir</OID>\n"},
      {"otherName carrying a Name",
       Ctx(0, Oid("0.2.262.1.10.3.0") + Ctx(0, Seq({Rdn(kCN, Utf8("Carried"))}), true), true),
       "<Type val=\"0\"/>\n<OID val=\"2.5.4.3\"></OID>\n"},
      {"otherName of another type",
       Ctx(0, Oid("1.3.6.1.4.1.311.20.2.3") + Ctx(0, Utf8("upn@x"), true), true),
       "<Type val=\"0\"/>\n<OID val=\"1.3.6.1.4.1.311.20.2.3\"></OID>\n"},
      {"registeredID", Ctx(8, OidContent("1.2.3.4.5"), false),
       "<Type val=\"8\"/>\n<Name val=\"1.2.3.4.5\"/>\n"},
      {"ediPartyName, primitive form", Ctx(5, "\x01\x02", false),
       "<Type val=\"5\"/>\n<Name val=\"0102\"/>\n"},
      {"constructed [5]: no defined type", Ctx(5, Utf8("x"), true), "<Type val=\"-1\"/>\n"},
      {"primitive [0]: no defined type", Ctx(0, "x", false), "<Type val=\"-1\"/>\n"},
  };
  // Each case is wrapped in a one-element SEQUENCE, and the expected body sits inside one GName.
  for (const auto& c : cases) {
    EXPECT_EQ(GNamesXml(Seq({c.element})), "<GNames>\n<GName>\n" + c.body + "</GName>\n</GNames>\n")
        << c.label;
  }
}

// An empty list yields just the <GNames> wrapper, with no GName inside it.
TEST(GeneralNamesTest, EmptySequenceAndImplicitlyTaggedList) {
  EXPECT_EQ(GNamesXml(Seq({})), "<GNames>\n</GNames>\n");
  // [1] holding the GeneralName elements directly (authorityCertIssuer).
  EXPECT_EQ(GNamesXml(Seq({Ctx(1, Ctx(2, "a", false) + Ctx(2, "b", false), true)}).substr(2)),
            "<GNames>\n<GName>\n<Type val=\"2\"/>\n<Name val=\"a\"/>\n</GName>\n"
            "<GName>\n<Type val=\"2\"/>\n<Name val=\"b\"/>\n</GName>\n</GNames>\n");
}

// One element whose decode fails must not cost the list its other entries.
TEST(GeneralNamesTest, CarriedNameWithoutValueFailsButStaysInTheList) {
  // otherName 0.2.262.1.10.3.0 without its [0] value.
  const Tree tree = Parse(Seq({Ctx(0, Oid("0.2.262.1.10.3.0"), true), Ctx(2, "d", false)}));
  x509::GeneralNameRecord single;
  // The call fails, yet the type and one list keyed by the other-name type id are already filled
  // in.
  EXPECT_FALSE(x509::DecodeGeneralName(single, *tree.root->Child(0), tree.input));
  EXPECT_EQ(single.type, x509::kGnOtherName);
  ASSERT_EQ(single.lists.size(), 1u);
  EXPECT_EQ(single.lists.begin()->first, x509::kGnOtherNameTypeId);

  x509::GeneralNamesRecord names;
  // The list decode still succeeds and keeps both entries, including the failed otherName.
  ASSERT_TRUE(x509::DecodeGeneralNames(names, tree.root, tree.input));
  ASSERT_EQ(names.names.size(), 2u);
  EXPECT_EQ(names.names[0].type, x509::kGnOtherName);
  EXPECT_EQ(names.names[1].type, x509::kGnDnsName);
}

// DirectoryNameDer returns the Name's encoding for a directoryName and nothing otherwise.
TEST(GeneralNamesTest, DirectoryNameBytes) {
  const std::string name = Seq({Rdn(kCN, Utf8("Dir"))});
  const struct {
    const char* label;
    std::string element;
    std::string expected;
  } cases[] = {
      {"explicit [4] Name: the SEQUENCE", Ctx(4, name, true), name},
      // Implicitly tagged: the [4] element itself.
      {"implicit [4]: the whole [4]", Ctx(4, Rdn(kCN, Utf8("Dir")), true),
       Ctx(4, Rdn(kCN, Utf8("Dir")), true)},
      {"no directory name", Ctx(2, "x", false), ""},
  };
  for (const auto& c : cases) {
    const Tree tree = Parse(Seq({c.element}));
    x509::GeneralNameRecord record;
    ASSERT_TRUE(x509::DecodeGeneralName(record, *tree.root->Child(0), tree.input)) << c.label;
    // Hex makes any mismatch of raw octets readable in the failure message.
    EXPECT_EQ(Hex(x509::DirectoryNameDer(record)), Hex(c.expected)) << c.label;
  }
}

// --- TextTuple hand-over ----------------------------------------------------

TEST(NameExportTest, PairsAreDottedTypesAndRawValues) {
  const Tree tree = Parse(Seq({Rdn(kCN, Utf8("a<b & c")), Rdn(kC, Printable("DE"))}));
  const x509::NameRecord record = DecodeNameDer(tree);
  TextTuple* tuples = nullptr;
  int count = -1;
  ASSERT_EQ(x509::ExportNamePairs(record.pairs, tree.input, &tuples, &count), KRO_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(tuples[0].count, 2);
  EXPECT_STREQ(tuples[0].strings[0], "2.5.4.3");
  // Unlike the XML writers, the hand-over keeps markup characters exactly as they appear.
  EXPECT_STREQ(tuples[0].strings[1], "a<b & c");  // not escaped
  EXPECT_STREQ(tuples[1].strings[1], "DE");
  // The caller owns the tuples and frees them with the same count.
  x509::FreeTextTuples(tuples, count);
}

// A C string ends at a zero octet: "www.bank.com\0.evil.com" must not be
// handed out as www.bank.com. String types that cannot hold 00 fail the list;
// BMPString and UniversalString hold 00 octets by design and are handed out
// as their UTF-8 text, unless that text itself holds U+0000.
TEST(NameExportTest, ZeroOctetInAValueFailsTheList) {
  // The explicit length of 22 keeps the embedded zero and the tail; the plain literal would stop
  // at the zero.
  const std::string bank("www.bank.com\0.evil.com", 22);
  const struct {
    const char* label;
    std::string value;
    kroStatus status;
    const char* text;  // the handed-out value when KRO_OK
  } cases[] = {
      {"UTF8String", Tlv(0x0C, bank), KRO_E_DECODE, nullptr},
      {"PrintableString", Tlv(0x13, bank), KRO_E_DECODE, nullptr},
      {"T61String", Tlv(0x14, bank), KRO_E_DECODE, nullptr},
      {"IA5String", Tlv(0x16, bank), KRO_E_DECODE, nullptr},
      {"VisibleString", Tlv(0x1A, bank), KRO_E_DECODE, nullptr},
      {"zero octet at the end", Tlv(0x0C, std::string("bank\0", 5)), KRO_E_DECODE, nullptr},
      {"BMPString", Bmp(u"www.bank.com"), KRO_OK, "www.bank.com"},
      {"BMPString holding U+0000", Bmp(std::u16string(u"www\0evil", 8)), KRO_E_DECODE, nullptr},
      {"UniversalString", Tlv(0x1C, Unhex("000000410000004200000043")), KRO_OK, "ABC"},
  };
  for (const auto& c : cases) {
    // The value after a clean first pair: nothing of the list is handed out.
    const Tree tree = Parse(Seq({Rdn(kC, Printable("DE")), Rdn(kCN, c.value)}));
    const x509::NameRecord record = DecodeNameDer(tree);
    // A non-null sentinel shows that the function itself resets the output to nullptr on failure,
    // rather than merely leaving it alone.
    TextTuple* tuples = reinterpret_cast<TextTuple*>(0x1);
    int count = -1;
    ASSERT_EQ(x509::ExportNamePairs(record.pairs, tree.input, &tuples, &count), c.status)
        << c.label;
    if (c.status != KRO_OK) {
      EXPECT_EQ(tuples, nullptr) << c.label;
      EXPECT_EQ(count, 0) << c.label;
      continue;
    }
    ASSERT_EQ(count, 2) << c.label;
    EXPECT_STREQ(tuples[1].strings[1], c.text) << c.label;
    x509::FreeTextTuples(tuples, count);
  }

  // The text lists the same.
  TextTuple* tuples = reinterpret_cast<TextTuple*>(0x1);
  int count = -1;
  // A std::string element of a text list holding a zero octet is rejected in the same way.
  EXPECT_EQ(x509::ExportTextList({"1.3.6.1.5.5.7.3.1", bank}, &tuples, &count), KRO_E_DECODE);
  EXPECT_EQ(tuples, nullptr);
  EXPECT_EQ(count, 0);
}

// The zero-octet rule is for text only. Each value sits after a clean pair;
// a raw value is handed out as its content octets (the C copy holds them all,
// a C reader stops at the first 00).
TEST(NameExportTest, ZeroOctetRuleByValueTag) {
  // Three octets with a zero in the middle; the explicit length keeps the "b".
  const std::string zero("a\0b", 3);
  const struct {
    const char* label;
    std::string value;
    kroStatus status;
  } cases[] = {
      {"BIT STRING (x500UniqueIdentifier)", Tlv(0x03, Unhex("00010203")), KRO_OK},
      {"OCTET STRING", Tlv(0x04, zero), KRO_OK},
      {"INTEGER", Tlv(0x02, Unhex("0080")), KRO_OK},
      {"iPAddress [7]", Tlv(0x87, Unhex("C0A80001")), KRO_OK},
      {"registeredID [8]", Tlv(0x88, Unhex("2A0003")), KRO_OK},
      {"constructed", Seq({Tlv(0x04, zero)}), KRO_OK},
      {"NumericString", Tlv(0x12, zero), KRO_E_DECODE},
      {"VideotexString", Tlv(0x15, zero), KRO_E_DECODE},
      {"GraphicString", Tlv(0x19, zero), KRO_E_DECODE},
      {"GeneralString", Tlv(0x1B, zero), KRO_E_DECODE},
      {"rfc822Name [1]", Tlv(0x81, zero), KRO_E_DECODE},
      {"dNSName [2]", Tlv(0x82, zero), KRO_E_DECODE},
      {"uniformResourceIdentifier [6]", Tlv(0x86, zero), KRO_E_DECODE},
  };
  for (const auto& c : cases) {
    // Each value is checked under the same non-text attribute type, after a clean C pair.
    const Tree tree = Parse(Seq({Rdn(kC, Printable("DE")), Rdn("2.5.4.45", c.value)}));
    const x509::NameRecord record = DecodeNameDer(tree);
    TextTuple* tuples = nullptr;
    int count = -1;
    ASSERT_EQ(x509::ExportNamePairs(record.pairs, tree.input, &tuples, &count), c.status)
        << c.label;
    if (c.status != KRO_OK) {
      EXPECT_EQ(tuples, nullptr) << c.label;
      continue;
    }
    ASSERT_EQ(count, 2) << c.label;
    EXPECT_STREQ(tuples[1].strings[0], "2.5.4.45") << c.label;
    ASSERT_NE(tuples[1].strings[1], nullptr) << c.label;
    // A constructed value goes out whole, a primitive one as its content.
    const std::string raw = record.pairs[1].value->Tag() == 0x30 ? c.value : c.value.substr(2);
    // The comparison uses raw.size() because the copy can hold zero octets that would end a C
    // string early.
    EXPECT_EQ(std::string(tuples[1].strings[1], raw.size()), raw) << c.label;
    x509::FreeTextTuples(tuples, count);
  }
}

TEST(NameExportTest, MissingTextsAreNullAndEmptyListsAreArrays) {
  // A GeneralName pair has no type node.
  const Tree tree = Parse(Seq({Ctx(2, "dns", false)}));
  x509::GeneralNamesRecord names;
  ASSERT_TRUE(x509::DecodeGeneralNames(names, tree.root, tree.input));
  // A copy of the first GeneralName's first list; its pair has a value node but no type node.
  std::vector<x509::AttrPair> pairs = names.names[0].lists.begin()->second;
  // A default AttrPair has neither node and must come out as two null strings.
  pairs.push_back(x509::AttrPair{});  // neither type nor value
  TextTuple* tuples = nullptr;
  int count = 0;
  ASSERT_EQ(x509::ExportNamePairs(pairs, tree.input, &tuples, &count), KRO_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(tuples[0].strings[0], nullptr);
  EXPECT_STREQ(tuples[0].strings[1], "dns");
  EXPECT_EQ(tuples[1].strings[0], nullptr);
  EXPECT_EQ(tuples[1].strings[1], nullptr);
  x509::FreeTextTuples(tuples, count);

  // An empty pair list succeeds with a count of zero but a non-null array, which still has to be
  // freed.
  ASSERT_EQ(x509::ExportNamePairs({}, tree.input, &tuples, &count), KRO_OK);
  EXPECT_EQ(count, 0);
  EXPECT_NE(tuples, nullptr);
  x509::FreeTextTuples(tuples, count);

  // ExportTextList makes one single-string tuple per element, and an empty string becomes a null
  // string.
  ASSERT_EQ(x509::ExportTextList({"1.3.6.1.5.5.7.3.1", ""}, &tuples, &count), KRO_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(tuples[0].count, 1);
  EXPECT_STREQ(tuples[0].strings[0], "1.3.6.1.5.5.7.3.1");
  EXPECT_EQ(tuples[1].strings[0], nullptr);
  x509::FreeTextTuples(tuples, count);
}

TEST(NameExportTest, NullOutputsAreInvalidArguments) {
  TextTuple* tuples = nullptr;
  int count = 0;
  // Each null output pointer is refused with KRO_E_INVALID_ARG, for both export functions.
  EXPECT_EQ(x509::ExportNamePairs({}, {}, nullptr, &count), KRO_E_INVALID_ARG);
  EXPECT_EQ(x509::ExportNamePairs({}, {}, &tuples, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(x509::ExportTextList({}, nullptr, &count), KRO_E_INVALID_ARG);
  EXPECT_EQ(x509::ExportTextList({}, &tuples, nullptr), KRO_E_INVALID_ARG);
}

// Every allocation of the hand-over failing in turn: KRO_E_NO_MEMORY, the
// outputs reset, and nothing left allocated (the sanitizer build checks).
TEST(NameExportTest, FailedAllocationsReleaseEverything) {
  const Tree tree = Parse(Seq({Rdn(kCN, Utf8("A")), Rdn(kC, Printable("DE"))}));
  const x509::NameRecord record = DecodeNameDer(tree);
  // 1 outer array + 2 string arrays + 4 strings.
  for (int successes = 0; successes < 7; ++successes) {
    // Sentinel values prove that both outputs are reset even though the export fails partway.
    TextTuple* tuples = reinterpret_cast<TextTuple*>(0x1);
    int count = 99;
    Krnl::testing::FailExportAllocationAfter(successes);
    EXPECT_EQ(x509::ExportNamePairs(record.pairs, tree.input, &tuples, &count), KRO_E_NO_MEMORY)
        << successes;
    EXPECT_EQ(tuples, nullptr);
    EXPECT_EQ(count, 0);
  }
  // One string needs three allocations (outer array, string array, string), so three failure
  // points.
  for (int successes = 0; successes < 3; ++successes) {
    TextTuple* tuples = nullptr;
    int count = 0;
    Krnl::testing::FailExportAllocationAfter(successes);
    EXPECT_EQ(x509::ExportTextList({"a"}, &tuples, &count), KRO_E_NO_MEMORY) << successes;
  }
  // -1 is passed before the final export, which must succeed and is then freed.
  Krnl::testing::FailExportAllocationAfter(-1);
  TextTuple* tuples = nullptr;
  int count = 0;
  ASSERT_EQ(x509::ExportNamePairs(record.pairs, tree.input, &tuples, &count), KRO_OK);
  x509::FreeTextTuples(tuples, count);
}

// --- XML text -------------------------------------------------------------------

TEST(XmlTextTest, RawAndDisplayTexts) {
  // XmlEscapeText escapes every "&", while XmlSafeDisplay keeps well-formed, legal references;
  // neither escapes the apostrophe.
  const struct {
    const char* label;
    std::string in;
    std::string raw;      // XmlEscapeText
    std::string display;  // XmlSafeDisplay
  } cases[] = {
      {"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'", "a&lt;b&gt;&amp;&quot;c'"},
      {"references kept only in display text", "&amp;&#169;&#x41;&lt;",
       "&amp;amp;&amp;#169;&amp;#x41;&amp;lt;", "&amp;&#169;&#x41;&lt;"},
      {"broken or illegal references", "&bogus; &#1; &#xD800; &#12",
       "&amp;bogus; &amp;#1; &amp;#xD800; &amp;#12", "&amp;bogus; &amp;#1; &amp;#xD800; &amp;#12"},
      {"allowed controls as references", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d", "a&#9;b&#10;c&#13;d"},
      {"forbidden controls",
       std::string("a\x01"
                   "b\0c",
                   5),
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c"},
      {"valid UTF-8 kept", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"invalid UTF-8 replaced", "\xFC\xC3(\xED\xA0\x80\xC0\xAF",
       "\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"non-characters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD",
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(x509::XmlEscapeText(c.in), c.raw) << c.label;
    EXPECT_EQ(x509::XmlSafeDisplay(c.in), c.display) << c.label;
    // Both outputs must together form well-formed XML: the escaped text as an attribute value and
    // the display text as element content.
    EXPECT_EQ(XmlProblem("<a v=\"" + x509::XmlEscapeText(c.in) + "\">" +
                         x509::XmlSafeDisplay(c.in) + "</a>"),
              "")
        << c.label;
  }
}

}  // namespace
