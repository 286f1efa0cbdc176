// Extension rendering: the <Exts> frame, the dispatch by OID and every body.
//
// ext_bodies.der carries every extension with a dedicated body, an unknown
// one, a duplicate OID and both forms of a non-critical extension;
// ext_malformed.der carries the same OIDs with values that do not parse. Their
// expected <Exts> elements are ext_bodies.exts.xml and ext_malformed.exts.xml,
// line for line the layout of each body. The tables below add the cases a
// single certificate cannot hold.
#include <gtest/gtest.h>

#include <sstream>

#include "kernel/asn1/obj_nodes.h"
#include "modules/pkix/extensions/ext_value.h"
#include "modules/pkix/extensions/ext_xml.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/pkix/extensions/name_ext.h"
#include "modules/pkix/extensions/policy_ext.h"
#include "modules/pkix/extensions/qualified_ext.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/spki/spki_xml.h"
#include "tests/modules/pkix/ext_support.h"

namespace {

using namespace x509test;

std::string ExtsXml(const Certificate& cert) {
  std::ostringstream out;
  x509::WriteExtensionsXml(cert.model->extensions, out);
  return out.str();
}

// Compares line by line so a failure names the first line that differs.
void ExpectSameLines(const std::string& actual, const std::string& expected) {
  std::istringstream a(actual);
  std::istringstream e(expected);
  std::string la;
  std::string le;
  int line = 0;
  // Both streams advance once per turn and the loop ends only when both run out together; an
  // ASSERT inside this void helper returns from the helper only, so just the first differing line
  // is reported.
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreE = static_cast<bool>(std::getline(e, le));
    ++line;
    if (!moreA && !moreE) break;
    ASSERT_EQ(moreA, moreE) << "line " << line << ": one text ends early";
    ASSERT_EQ(la, le) << "line " << line;
  }
  // getline drops line ends and reads a last line without one the same way, so "a\n" and "a" pass
  // the loop; this whole-text compare catches that difference.
  EXPECT_EQ(actual, expected);  // line ends included
}

TEST(ExtensionsXmlTest, EveryBodyOfTheFixture) {
  const auto cert = LoadCertificate(FixturePath("ext_bodies.der"));
  // The count is taken after loading, so only handles the writer creates and leaves behind can
  // move it.
  const size_t before = RegistryCount();
  const std::string xml = ExtsXml(*cert);
  EXPECT_EQ(RegistryCount(), before) << "a temporary handle outlived its body";
  ExpectSameLines(xml, ReadFile(FixturePath("ext_bodies.exts.xml")));
}

// Even the unparsable values still give a complete <Exts> frame; what each one turns into inside
// it is pinned by the expected file.
TEST(ExtensionsXmlTest, ValuesThatDoNotParseKeepTheFrame) {
  const auto cert = LoadCertificate(FixturePath("ext_malformed.der"));
  const size_t before = RegistryCount();
  const std::string xml = ExtsXml(*cert);
  EXPECT_EQ(RegistryCount(), before);
  ExpectSameLines(xml, ReadFile(FixturePath("ext_malformed.exts.xml")));
}

// The whole output of the decoders for both fixtures, names and key
// included, must be one well-formed XML document.
TEST(ExtensionsXmlTest, FixtureDocumentsAreWellFormed) {
  for (const char* name : {"ext_bodies.der", "ext_malformed.der"}) {
    const auto cert = LoadCertificate(FixturePath(name));
    std::ostringstream out;
    out << "<Doc>\n";
    // Issuer and subject are decoded separately; one that fails to decode is left out of the
    // document rather than failing the test, since only well-formedness is checked here.
    for (const auto* node : {&cert->model->issuer, &cert->model->subject}) {
      x509::NameRecord record;
      if (x509::DecodeName(record, *node, cert->model->input)) x509::WriteDNameXml(record, out);
    }
    x509::SpkiInfo key;
    if (x509::DecodeSpkiInfo(key, cert->model->subjectPublicKeyInfo, cert->model->input)) {
      x509::WriteSpkiXml(key, out);
    }
    x509::WriteExtensionsXml(cert->model->extensions, out);
    out << "</Doc>\n";
    // XmlProblem returns the Python parser's message, so a failure shows the complaint next to the
    // fixture name.
    EXPECT_EQ(XmlProblem(out.str()), "") << name;
  }
}

TEST(ExtensionsXmlTest, FrameOfEmptyMapAndCriticality) {
  x509::ExtensionMap empty;
  std::ostringstream out;
  x509::WriteExtensionsXml(empty, out);
  EXPECT_EQ(out.str(), "<Exts>\n</Exts>\n");

  const auto cert = LoadCertificate(FixturePath("ext_bodies.der"));
  const auto& entries = cert->model->extensions.entries;
  // The first of the two basic-constraints extensions, critical, is kept;
  // an explicit FALSE is not critical.
  EXPECT_EQ(entries.at("2.5.29.19").critical, 1);
  EXPECT_EQ(entries.at("2.5.29.37").critical, 0);
  // Byte order of the OID text.
  std::string order;
  for (const auto& [oid, entry] : entries) order += oid + " ";
  EXPECT_NE(order.find("2.5.29.14 2.5.29.15 2.5.29.16"), std::string::npos);
  EXPECT_NE(order.find("2.5.29.54 2.5.29.9 "), std::string::npos);
}

// A body over a crafted extension value.
std::string Body(const std::string& oid, const std::string& valueDer) {
  const Krnl::RefPtr<std::string> input = Krnl::MakeRef<std::string>();
  // The crafted DER is wrapped as an OCTET STRING node (tag 0x04), the way extnValue carries it;
  // the input string beside it stays empty.
  const asn1::AObjRef value = asn1::MakeObjFull(0x04, valueDer);
  std::ostringstream out;
  // WriteExtensionBody takes no criticality, so each expected text holds the body alone.
  x509::WriteExtensionBody(oid, value, input, out);
  return out.str();
}

// One extension value and the body it must give.
struct BodyCase {
  const char* label;
  const char* oid;
  std::string value;
  // An empty body means the writer puts out nothing at all for that value.
  std::string body;
};

// Basic constraints show PathLen as the hex of its INTEGER content, "0A" for 10, and -1 when
// absent; a BOOLEAN with no content octets counts as isCA 0. An authority key id holding a [3]
// element gives no output.
TEST(ExtensionBodyTest, KeyUsageAndConstraints) {
  // Key usage prints nine flag positions: 03 02 01 86 has one unused bit and octet 0x86 = 1000
  // 0110, so bits 0, 5 and 6 give "100001100"; 03 03 07 00 80 sets only bit 8. With no flag octets
  // the value is empty.
  const BodyCase cases[] = {
      {"key usage digitalSignature, keyCertSign, cRLSign", "2.5.29.15", Unhex("03020186"),
       "<Item key=\"KeyUsage\" val=\"100001100\"/>\n"},
      {"key usage decipherOnly", "2.5.29.15", Unhex("0303070080"),
       "<Item key=\"KeyUsage\" val=\"000000001\"/>\n"},
      {"key usage without flag octets", "2.5.29.15", Unhex("030100"),
       "<Item key=\"KeyUsage\" val=\"\"/>\n"},
      {"basic constraints empty", "2.5.29.19", Seq({}),
       "<BasicConstrs>\n<Item key=\"isCA\" val=\"0\"/>\n<Item key=\"PathLen\" val=\"-1\"/>\n"
       "</BasicConstrs>\n"},
      {"basic constraints pathLen 10", "2.5.29.19", Seq({Unhex("0101FF"), Unhex("02010A")}),
       "<BasicConstrs>\n<Item key=\"isCA\" val=\"1\"/>\n<Item key=\"PathLen\" val=\"0A\"/>\n"
       "</BasicConstrs>\n"},
      {"basic constraints BOOLEAN without content", "2.5.29.19", Seq({Unhex("0100")}),
       "<BasicConstrs>\n<Item key=\"isCA\" val=\"0\"/>\n<Item key=\"PathLen\" val=\"-1\"/>\n"
       "</BasicConstrs>\n"},
      {"authority key id with a [3]", "2.5.29.35", Seq({Ctx(0, "\x01", false), Ctx(3, "x", false)}),
       ""},
      {"authority key id with keyIdentifier only", "2.5.29.35", Seq({Ctx(0, "\xAB", false)}),
       "<AuthKeyID>\n<Item key=\"ID\" val=\"AB\"/>\n</AuthKeyID>\n"},
      {"policy constraints, other tags skipped", "2.5.29.36",
       Seq({Ctx(1, "\x03", false), Ctx(2, "\x04", false)}),
       "<Items>\n<Item key=\"InhibPolMapping\" val=\"03\"/>\n</Items>\n"},
      {"extended key usage that is no SEQUENCE", "2.5.29.37", Oid("1.2.3"),
       "<ExtKeyUsage>\n</ExtKeyUsage>\n"},
      {"unknown OID: value as hex", "1.2.3.4", Unhex("0500"), "<Value val=\"0500\"/>\n"},
      {"2.5.29.32.1 is no policies OID", "2.5.29.32.1", Unhex("3000"), "<Value val=\"3000\"/>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.oid, c.value), c.body) << c.label;
}

// Distribution-point reasons always print nine digits: 07 80 80 has seven unused bits and sets
// bits 0 and 8, "100000001", while a BIT STRING holding only its unused-bit count gives nine
// zeros.
TEST(ExtensionBodyTest, NamesAndPoints) {
  const std::string dirName = Seq({Rdn("2.5.4.3", Utf8("D"))});
  // An access description without a location shows GName type -1; a second [0] permitted subtree
  // replaces the first; a policy qualifier lacking its value leaves an empty QualInfos.
  const BodyCase cases[] = {
      {"point with only a cRLIssuer", "2.5.29.31", Seq({Seq({Ctx(2, Ctx(2, "h", false), true)})}),
       "<Points>\n<Point>\n<Issuer>\n<GNames>\n<GName>\n<Type val=\"2\"/>\n<Name val=\"h\"/>\n"
       "</GName>\n</GNames>\n</Issuer>\n</Point>\n</Points>\n"},
      {"reasons past the first flag octet", "2.5.29.31",
       Seq({Seq({Ctx(1, Tlv(0x03, Unhex("078080")), true)})}),
       "<Points>\n<Point>\n<Reasons>\n100000001</Reasons>\n</Point>\n</Points>\n"},
      {"reasons without flag octets", "2.5.29.31", Seq({Seq({Ctx(1, Tlv(0x03, "\x00"), true)})}),
       "<Points>\n<Point>\n<Reasons>\n000000000</Reasons>\n</Point>\n</Points>\n"},
      {"distribution point name of another tag", "2.5.29.31",
       Seq({Seq({Ctx(0, Ctx(2, Utf8("x"), true), true)})}),
       "<Points>\n<Point>\n</Point>\n</Points>\n"},
      {"distribution points that are no list", "2.5.29.31", Unhex("0400"), ""},
      {"access description without location", "1.3.6.1.5.5.7.1.1",
       Seq({Seq({Oid("1.3.6.1.5.5.7.48.1")})}),
       "<InfoAccess>\n<Descr>\n<OID val=\"1.3.6.1.5.5.7.48.1\"/>\n<GName>\n<Type val=\"-1\"/>\n"
       "</GName>\n</Descr>\n</InfoAccess>\n"},
      {"dateOfBirth directory attribute", "2.5.29.9",
       Seq({Seq({Oid("1.3.6.1.5.5.7.9.1"), Set({Tlv(0x18, "19700101120000Z")})})}),
       "<DName>\n<OID val=\"1.3.6.1.5.5.7.9.1\">19700101120000Z </OID>\n</DName>\n"},
      {"name constraints without subtrees", "2.5.29.30", Seq({}),
       "<NameConstraints>\n</NameConstraints>\n"},
      {"second permitted replaces the first", "2.5.29.30",
       Seq({Ctx(0, Seq({Ctx(2, "a", false)}), true), Ctx(0, Seq({Ctx(2, "b", false)}), true)}),
       "<NameConstraints>\n<Permitted>\n<GSubtrees>\n<GSubtree>\n<GName>\n<Type val=\"2\"/>\n"
       "<Name val=\"b\"/>\n</GName>\n<Min val=\"\"/>\n<Max val=\"\"/>\n</GSubtree>\n"
       "</GSubtrees>\n</Permitted>\n</NameConstraints>\n"},
      {"subtree minimum with markup stays escaped", "2.5.29.30",
       Seq({Ctx(0, Seq({Ctx(2, "a", false), Ctx(0, "<&>", false)}), true)}),
       "<NameConstraints>\n<Permitted>\n<GSubtrees>\n<GSubtree>\n<GName>\n<Type val=\"2\"/>\n"
       "<Name val=\"a\"/>\n</GName>\n<Min val=\"&lt;&amp;&gt;\"/>\n<Max val=\"\"/>\n"
       "</GSubtree>\n</GSubtrees>\n</Permitted>\n</NameConstraints>\n"},
      {"policy qualifier without its qualifier is skipped", "2.5.29.32",
       Seq({Seq({Oid("1.2.3"), Seq({Seq({Oid("1.3.6.1.5.5.7.2.1")})})})}),
       "<PolicyInfos>\n<PolicyInfo>\n<OID val=\"1.2.3\"/>\n<QualInfos>\n</QualInfos>\n"
       "</PolicyInfo>\n</PolicyInfos>\n"},
      {"procuration with only signingFor", "1.3.36.8.3.2",
       Seq({Ctx(3, Ctx(4, dirName, true), true)}),
       "<Procuration>\n<SigningFor>\n<GName>\n<Type val=\"4\"/>\n<OID val=\"2.5.4.3\">D</OID>\n"
       "</GName>\n</SigningFor>\n</Procuration>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.oid, c.value), c.body) << c.label;
}

// The monetary limit is amount times ten to the exponent: 1 and 9 give 1e+09, 0x05DC = 1500 and
// 0xFE = -2 give 15. A value that is no SEQUENCE gives no output.
TEST(ExtensionBodyTest, StatementsAttributesAndNumbers) {
  // BMPString 00 41 00 26 decodes to "A&", written A&amp;; in the IA5 comment the octet 0x01
  // becomes U+FFFD (EF BF BD in UTF-8). The validity-model message shows as hex, "m" as 6D.
  const BodyCase cases[] = {
      {"limit of ten to the ninth", "1.3.36.8.3.4",
       Seq({Printable("EUR"), Unhex("020101"), Unhex("020109")}),
       "<Items>\n<Item key=\"Currency\" val=\"EUR\"/>\n<Item key=\"Limit\" val=\"1e+09\"/>\n"
       "</Items>\n"},
      {"limit with a negative exponent", "1.3.36.8.3.4",
       Seq({Printable("EUR"), Unhex("020205DC"), Unhex("0201FE")}),
       "<Items>\n<Item key=\"Currency\" val=\"EUR\"/>\n<Item key=\"Limit\" val=\"15\"/>\n"
       "</Items>\n"},
      {"monetary limit that is no list", "1.3.36.8.3.4", Unhex("0400"), ""},
      {"statement without its information", "1.3.6.1.5.5.7.1.3",
       Seq({Seq({Oid("0.4.0.1862.1.2")}), Seq({Oid("0.4.0.1862.1.3")})}),
       "<Messages>\n<Items>\n<Item key=\"OID\" val=\"0.4.0.1862.1.2\"/>\n</Items>\n"
       "<Items>\n<Item key=\"OID\" val=\"0.4.0.1862.1.3\"/>\n</Items>\n</Messages>\n"},
      {"no statements", "1.3.6.1.5.5.7.1.3", Seq({}), "<Messages>\n</Messages>\n"},
      {"validity model with a message", "1.3.6.1.4.1.8301.3.5",
       Seq({Oid("1.3.6.1.4.1.8301.3.5.1"), Utf8("m")}),
       "<Items>\n<Item key=\"OID\" val=\"1.3.6.1.4.1.8301.3.5.1\"/>\n"
       "<Item key=\"Message\" val=\"6D\"/>\n</Items>\n"},
      {"BMPString attribute", "1.3.36.8.3.8", Tlv(0x1E, Unhex("00410026")),
       "<Item key=\"Attr\" val=\"A&amp;\"/>\n"},
      {"comment with markup and a control character", "2.16.840.1.113730.1.13", Ia5("a&b\x01<c>"),
       "<Item key=\"Attr\" val=\"a&amp;b\xEF\xBF\xBD&lt;c&gt;\"/>\n"},
      {"date that is no primitive", "1.3.36.8.3.1", Seq({}), "<Item key=\"Date\" val=\"\"/>\n"},
      {"last element without elements", "1.2.840.113583.1.1.9.1", Seq({}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.oid, c.value), c.body) << c.label;

  // Content octets are read as two's complement: FF is -1, while the leading 00 in 00FF keeps 255
  // positive.
  EXPECT_EQ(x509::IntegerDecimal(Unhex("FF")), "-1");
  EXPECT_EQ(x509::IntegerDecimal(Unhex("00FF")), "255");
  // 01 then ten zero octets is 2^80 = 1208925819614629174706176, past any 64-bit type.
  EXPECT_EQ(x509::IntegerDecimal(Unhex("0100000000000000000000")), "1208925819614629174706176");
  EXPECT_EQ(x509::IntegerDecimal(""), "");
}

TEST(ExtensionQueriesTest, OcspAndCrlUrls) {
  // caIssuers (48.2) with a URI, OCSP (48.1) with a URI, and OCSP with a directoryName [4]; only
  // the second yields an OCSP URL.
  const Tree aia = Parse(Seq({
      Seq({Oid("1.3.6.1.5.5.7.48.2"), Ctx(6, "http://ca/", false)}),
      Seq({Oid("1.3.6.1.5.5.7.48.1"), Ctx(6, "http://ocsp/?a&b", false)}),
      Seq({Oid("1.3.6.1.5.5.7.48.1"), Ctx(4, Seq({Rdn("2.5.4.3", Utf8("x"))}), true)}),
  }));
  x509::InfoAccessRecord access;
  ASSERT_TRUE(x509::DecodeInfoAccess(access, aia.root, aia.input));
  ASSERT_EQ(access.descriptions.size(), 3u);
  std::vector<std::string> display;
  std::vector<std::string> raw;
  EXPECT_TRUE(x509::CollectOcspUrls(access, display));
  EXPECT_TRUE(x509::CollectOcspUrlsRaw(access, raw));
  // The display form escapes & as &amp;, the raw form keeps the octets.
  EXPECT_EQ(display, std::vector<std::string>{"http://ocsp/?a&amp;b"});
  EXPECT_EQ(raw, std::vector<std::string>{"http://ocsp/?a&b"});

  // A fullName with two URIs, a point with only a cRLIssuer, a nameRelativeToCRLIssuer [1], and a
  // fullName with one URI.
  const Tree dp = Parse(Seq({
      Seq({Ctx(0, Ctx(0, Ctx(6, "http://1", false) + Ctx(6, "ldap://2", false), true), true)}),
      Seq({Ctx(2, Ctx(6, "http://issuer-only", false), true)}),
      Seq({Ctx(0, Ctx(1, Seq({Oid("2.5.4.3"), Utf8("rel")}), true), true)}),
      Seq({Ctx(0, Ctx(0, Ctx(6, "http://3&", false), true), true)}),
  }));
  x509::DistributionPointsRecord points;
  ASSERT_TRUE(x509::DecodeDistributionPoints(points, dp.root, dp.input));
  std::vector<std::string> urls;
  x509::CollectCrlUrls(points, urls);
  // Only fullName URIs are collected, in order and of either scheme, with & left unescaped; the
  // issuer-only and relative-name points add none.
  EXPECT_EQ(urls, (std::vector<std::string>{"http://1", "ldap://2", "http://3&"}));
}

}  // namespace
