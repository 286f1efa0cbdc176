// Whether a list can answer for a certificate, on hand-made extension
// values: malformed or loosely encoded extensions are a reason, never a
// crash or an answer; the times read as RFC 5280 writes them; a
// distribution point named relative to the issuer matches the full name it
// stands for; distribution points that cover some reasons make a list answer
// only for a serial it holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/crl_cert_scope.h"
#include "host/der_reader.h"
#include "host/extension_list.h"
#include "host/scope_extensions.h"

namespace krohost {
namespace {

// 2026-12-13 00:00:00 UTC.
constexpr int64_t kNow = 1797120000;

// Builds a string from octet values, so a case can spell an encoding out octet by octet, lengths
// included, even where it breaks the rules on purpose.
std::string Bytes(std::initializer_list<int> octets) {
  std::string out;
  for (int o : octets) out.push_back(static_cast<char>(o));
  return out;
}

// A Name of one RDN holding one attribute whose value is the UTF8String (tag 0C) "Test CA". Cert
// and List both take it, so by default the list's issuer is the certificate's.
const std::string kIssuer =
    DerEncode(0x30, DerEncode(0x31, DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x03}) +
                                                        DerEncode(0x0C, "Test CA"))));
// kIssuer with its name in PrintableString: the same name (RFC 5280 7.1).
const std::string kIssuerPrintable =
    DerEncode(0x30, DerEncode(0x31, DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x03}) +
                                                        DerEncode(0x13, "TEST CA"))));
// One attribute SEQUENCE with the UTF8String "CRLs", used as the RDN of distribution point names
// that are given relative to the issuer under tag A1.
const std::string kRdn =
    DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x0B}) + DerEncode(0x0C, "CRLs"));

// The certificate each case starts from: serial 12 34 under kIssuer, with no other field set here,
// so a case changes only what it tests.
CertFacts Cert() {
  CertFacts cert;
  cert.serial = "\x12\x34";
  cert.issuerDer = kIssuer;
  return cert;
}

// A list from kIssuer whose thisUpdate falls before kNow and nextUpdate after it, so the time
// checks pass unless a case changes them, as TimeEdges does.
ListFacts List() {
  ListFacts list;
  list.issuerDer = kIssuer;
  list.thisUpdate = "260101000000Z";
  list.nextUpdate = "270101000000Z";
  return list;
}

// A primitive context-specific [6] element holding `text`, the GeneralName these tests use to name
// a point by URI.
std::string Uri(const std::string& text) { return DerEncode(0x86, text); }

// Returns only the general refusal, empty when the list can answer. unlistedRefusal, which covers
// serials the list does not hold, is read separately in ReasonsOfTheDistributionPoints.
std::string Why(const CertFacts& cert, const ListFacts& list) {
  return CheckListScope(cert, list, kNow).refusal;
}

// issuingDistributionPoint with a fullName of `names`.
std::string PointByName(const std::string& names) {
  // SEQUENCE { [0] distributionPoint { [0] fullName names } }, with none of the scope's flags set.
  return DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, names)));
}

// cRLDistributionPoints with one point of fullName `names`.
std::string CertPoints(const std::string& names) {
  // The same point one level deeper: a SEQUENCE of points holding one DistributionPoint SEQUENCE,
  // as the certificate's extension nests it.
  return DerEncode(0x30, DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, names))));
}

using Value = std::optional<std::string>;
// Marks an extension as absent. An empty string is different: it is a present value of no octets
// and, as the cases below show, cannot be read.
const Value kNone;

// Each case sets all four extension fields, with only one of them malformed. It expects the common
// prefix followed by the reason naming exactly that field, so no other check may speak first.
TEST(CrlCertScope, MalformedEncodingsAreReasons) {
  struct Case {
    const char* name;
    Value certAki;
    Value certPoints;
    Value listAki;
    Value issuingPoint;
    const char* reason;
  };
  // A well-formed named scope, given where the certificate's points are broken, so that the list
  // names a point and the certificate's points must be compared with it.
  const std::string point = PointByName(Uri("http://a/"));
  // Worked examples: 30 05 80 03 01 declares five content octets and carries three. 30 7F
  // announces 127 octets where only three follow. 30 89 uses nine length octets, which together
  // give 1, and is refused although that one octet is present.
  const Case cases[] = {
      {"certificate's key identifier cut short", Bytes({0x30, 0x05, 0x80, 0x03, 1}), kNone, kNone,
       kNone, "the certificate's authorityKeyIdentifier cannot be read"},
      {"list's key identifier not a SEQUENCE", kNone, kNone, Bytes({0x04, 0x01, 0x00}), kNone,
       "its authorityKeyIdentifier cannot be read"},
      {"list's key identifier with trailing octets", kNone, kNone,
       DerEncode(0x30, DerEncode(0x80, "k")) + "x", kNone,
       "its authorityKeyIdentifier cannot be read"},
      {"list's key identifier of no octets at all", kNone, kNone, "", kNone,
       "its authorityKeyIdentifier cannot be read"},
      {"scope length past the end", kNone, kNone, kNone, Bytes({0x30, 0x7F, 0x81, 0x01, 0xFF}),
       "its issuingDistributionPoint cannot be read"},
      {"scope with indefinite length", kNone, kNone, kNone, Bytes({0x30, 0x80, 0x00, 0x00}),
       "its issuingDistributionPoint cannot be read"},
      {"scope length of nine octets", kNone, kNone, kNone,
       Bytes({0x30, 0x89, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}),
       "its issuingDistributionPoint cannot be read"},
      {"scope element cut short", kNone, kNone, kNone, Bytes({0x30, 0x02, 0x81, 0x05}),
       "its issuingDistributionPoint cannot be read"},
      {"scope of no octets at all", kNone, kNone, kNone, "",
       "its issuingDistributionPoint cannot be read"},
      {"point holding two names", kNone, kNone, kNone,
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, Uri("x")) + DerEncode(0xA0, Uri("y")))),
       "its issuingDistributionPoint cannot be read"},
      {"point of an unknown form", kNone, kNone, kNone,
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA5, ""))),
       "its issuingDistributionPoint cannot be read"},
      {"certificate's points not a SEQUENCE", kNone, Bytes({0x31, 0x00}), kNone, point,
       "the certificate's cRLDistributionPoints cannot be read"},
      {"certificate's point cut short", kNone, Bytes({0x30, 0x03, 0x30, 0x05, 0xA0}), kNone, point,
       "the certificate's cRLDistributionPoints cannot be read"},
      {"certificate's point not a SEQUENCE", kNone, DerEncode(0x30, DerEncode(0x04, "")), kNone,
       point, "the certificate's cRLDistributionPoints cannot be read"},
      // Read whether or not the list names a point: its reasons count.
      {"certificate's points malformed, list without scope", kNone, Bytes({0x30, 0x01}), kNone,
       kNone, "the certificate's cRLDistributionPoints cannot be read"},
  };
  // Every field is assigned, kNone included, so the case's values are the only extensions present.
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.authorityKeyId = c.certAki;
    cert.distributionPoints = c.certPoints;
    ListFacts list = List();
    list.authorityKeyId = c.listAki;
    list.issuingPoint = c.issuingPoint;
    EXPECT_EQ(Why(cert, list), std::string("cannot answer for the certificate: ") + c.reason)
        << c.name;
  }
}

// Each extension read as RFC 5280 defines it in DER: another tag or form,
// a field out of order or twice, a BOOLEAN of other than one octet is no
// value to answer from. An explicit FALSE and a BER TRUE still read.
TEST(CrlCertScope, StrictEncodings) {
  // Says which field a value goes into; the loop below maps each one to its member and to the
  // field name the refusal must carry.
  enum Where { kScope, kListKey, kCertKey, kCertPoints };
  struct Case {
    const char* name;
    Where where;
    std::string value;
    bool reads;
  };
  const std::string uri = Uri("http://a/");
  // A [0] distributionPoint holding a [0] fullName of one URI: the valid name part after which the
  // cRLDistributionPoints cases add their fields.
  const std::string fullName = DerEncode(0xA0, DerEncode(0xA0, uri));
  // Wraps `fields` into one DistributionPoint inside a cRLDistributionPoints SEQUENCE.
  auto point = [](const std::string& fields) { return DerEncode(0x30, DerEncode(0x30, fields)); };
  // Worked bit strings: in 83 02 06 41 the first content octet says six bits are unused, yet 41
  // sets its lowest bit, one of those six. 83 01 01 gives an unused count with no octet for it to
  // apply to. The explicit FALSE case sets [1] and [4] to 00, and that still reads.
  const Case cases[] = {
      // issuingDistributionPoint
      {"onlySomeReasons as a constructed BIT STRING", kScope,
       Bytes({0x30, 0x06, 0xA3, 0x04, 0x03, 0x02, 0x07, 0x80}), false},
      {"constructed indirectCRL", kScope, Bytes({0x30, 0x05, 0xA4, 0x03, 0x01, 0x01, 0xFF}), false},
      {"field [6]", kScope, Bytes({0x30, 0x03, 0x86, 0x01, 0xFF}), false},
      {"field [7]", kScope, Bytes({0x30, 0x03, 0x87, 0x01, 0x00}), false},
      {"universal BOOLEAN in place of a field", kScope, Bytes({0x30, 0x03, 0x01, 0x01, 0xFF}),
       false},
      {"empty BOOLEAN", kScope, Bytes({0x30, 0x02, 0x81, 0x00}), false},
      {"BOOLEAN of two octets", kScope, Bytes({0x30, 0x04, 0x81, 0x02, 0x00, 0x00}), false},
      {"explicitly tagged BOOLEAN", kScope, Bytes({0x30, 0x05, 0xA1, 0x03, 0x01, 0x01, 0xFF}),
       false},
      {"fields out of order", kScope, Bytes({0x30, 0x06, 0x82, 0x01, 0x00, 0x81, 0x01, 0x00}),
       false},
      {"a field twice", kScope, Bytes({0x30, 0x06, 0x81, 0x01, 0x00, 0x81, 0x01, 0x00}), false},
      {"distributionPoint primitive", kScope, DerEncode(0x30, DerEncode(0x80, uri)), false},
      {"fullName primitive", kScope, DerEncode(0x30, DerEncode(0xA0, DerEncode(0x80, uri))), false},
      {"fullName without names", kScope, DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, ""))),
       false},
      {"URI constructed", kScope,
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, DerEncode(0xA6, uri)))), false},
      {"GeneralName of tag [9]", kScope,
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, DerEncode(0x89, "x")))), false},
      {"directoryName holding an OCTET STRING", kScope,
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, DerEncode(0xA4, DerEncode(0x04, "CN"))))),
       false},
      {"directoryName holding a SET of text", kScope,
       DerEncode(
           0x30,
           DerEncode(
               0xA0,
               DerEncode(0xA0,
                         DerEncode(0xA4, DerEncode(0x30, DerEncode(0x31, DerEncode(0x04, "x"))))))),
       false},
      {"otherName without its value", kScope,
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, DerEncode(0xA0, Bytes({0x06, 1, 0x2A}))))),
       false},
      {"relative name holding text", kScope,
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA1, DerEncode(0x0C, "CRLs")))), false},
      {"reasons unused-bits count 8", kScope, Bytes({0x30, 0x04, 0x83, 0x02, 0x08, 0x80}), false},
      {"reasons unused bits without octets", kScope, Bytes({0x30, 0x03, 0x83, 0x01, 0x01}), false},
      {"reasons with a set unused bit", kScope, Bytes({0x30, 0x04, 0x83, 0x02, 0x06, 0x41}), false},
      {"explicit FALSE", kScope, Bytes({0x30, 0x06, 0x81, 0x01, 0x00, 0x84, 0x01, 0x00}), true},
      {"empty scope", kScope, DerEncode(0x30, ""), true},
      {"named scope", kScope, DerEncode(0x30, fullName), true},
      // authorityKeyIdentifier, the list's and the certificate's
      {"keyIdentifier constructed", kListKey, Bytes({0x30, 0x04, 0xA0, 0x02, 0x04, 0x00}), false},
      {"keyIdentifier twice", kListKey, Bytes({0x30, 0x06, 0x80, 0x01, 0x01, 0x80, 0x01, 0x01}),
       false},
      {"serial before keyIdentifier", kCertKey,
       Bytes({0x30, 0x06, 0x82, 0x01, 0x01, 0x80, 0x01, 0x01}), false},
      {"field [3]", kCertKey, Bytes({0x30, 0x03, 0x83, 0x01, 0x01}), false},
      {"authorityCertIssuer primitive", kCertKey, DerEncode(0x30, DerEncode(0x81, uri)), false},
      {"authorityCertSerialNumber empty", kListKey, Bytes({0x30, 0x02, 0x82, 0x00}), false},
      {"all three fields", kCertKey,
       DerEncode(0x30, DerEncode(0x80, "k") + DerEncode(0xA1, uri) + DerEncode(0x82, "\x01")),
       true},
      {"empty keyIdentifier", kListKey, Bytes({0x30, 0x02, 0x80, 0x00}), true},
      // cRLDistributionPoints
      {"no points", kCertPoints, DerEncode(0x30, ""), false},
      {"reasons constructed", kCertPoints,
       point(fullName + DerEncode(0xA1, Bytes({0x03, 0x02, 0x06, 0x40}))), false},
      {"reasons unused-bits count 9", kCertPoints,
       point(fullName + Bytes({0x81, 0x02, 0x09, 0x40})), false},
      {"cRLIssuer primitive", kCertPoints, point(fullName + DerEncode(0x82, uri)), false},
      {"cRLIssuer without names", kCertPoints, point(fullName + DerEncode(0xA2, "")), false},
      {"cRLIssuer before the name", kCertPoints, point(DerEncode(0xA2, uri) + fullName), false},
      {"field [3] in a point", kCertPoints, point(fullName + DerEncode(0x83, "")), false},
      {"relative name, cRLIssuer without a directoryName", kCertPoints,
       point(DerEncode(0xA0, DerEncode(0xA1, kRdn)) + DerEncode(0xA2, uri)), false},
      {"point with reasons and cRLIssuer", kCertPoints,
       point(fullName + Bytes({0x81, 0x02, 0x06, 0x40}) + DerEncode(0xA2, uri)), true},
  };
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    ListFacts list = List();
    const char* field = "";
    switch (c.where) {
      case kScope:
        list.issuingPoint = c.value;
        field = "its issuingDistributionPoint";
        break;
      case kListKey:
        list.authorityKeyId = c.value;
        field = "its authorityKeyIdentifier";
        break;
      case kCertKey:
        cert.authorityKeyId = c.value;
        field = "the certificate's authorityKeyIdentifier";
        break;
      case kCertPoints:
        cert.distributionPoints = c.value;
        field = "the certificate's cRLDistributionPoints";
        break;
    }
    const std::string why = Why(cert, list);
    // A readable value may still be refused on other grounds, so only the absence of "cannot be
    // read" is required here.
    if (c.reads) {
      EXPECT_EQ(why.find("cannot be read"), std::string::npos) << c.name << ": " << why;
    } else {
      EXPECT_EQ(why, std::string("cannot answer for the certificate: ") + field + " cannot be read")
          << c.name;
    }
  }
}

// Each name relative to the CRL issuer repeats the issuer's name once
// written out: many of them under a large issuer name do not read, rather
// than take the square of the extension's size.
TEST(CrlCertScope, RelativeNamesAreBounded) {
  // An issuer Name of over 100000 octets, which each relative name repeats once it is written out
  // as a full name.
  const std::string bigIssuer = DerEncode(
      0x30, DerEncode(0x31, DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x03}) +
                                                DerEncode(0x0C, std::string(100000, 'a')))));
  // Builds `count` points, each named only by kRdn relative to the issuer.
  auto relativePoints = [](int count) {
    std::string points;
    for (int i = 0; i < count; ++i)
      points += DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA1, kRdn)));
    return DerEncode(0x30, points);
  };
  std::vector<DistributionPoint> points;
  // Eight points write out about 800000 octets of names and still read; a hundred would write
  // about ten million, and they do not read.
  EXPECT_TRUE(ReadDistributionPoints(relativePoints(8), bigIssuer, &points));
  EXPECT_EQ(points.size(), 8u);
  EXPECT_FALSE(ReadDistributionPoints(relativePoints(100), bigIssuer, &points));
  // Under an ordinary issuer name, as many points as the value holds.
  EXPECT_TRUE(ReadDistributionPoints(relativePoints(10000), kIssuer, &points));
}

// A key identifier that is present counts, even of no octets; one that is
// absent on either side leaves the names to decide.
TEST(CrlCertScope, KeyIdentifiers) {
  // A keyIdentifier [0] of zero octets: it is present, so it still has to equal the other side's
  // identifier.
  const std::string empty = Bytes({0x30, 0x02, 0x80, 0x00});
  const std::string other = DerEncode(0x30, DerEncode(0x80, "\x01\x02"));
  // authorityCertIssuer and authorityCertSerialNumber without a keyIdentifier, so this side has no
  // identifier and the names decide.
  const std::string issuerOnly =
      DerEncode(0x30, DerEncode(0xA1, Uri("x")) + DerEncode(0x82, "\x01"));
  struct Case {
    const char* name;
    Value certAki;
    Value listAki;
    bool answers;
  };
  const Case cases[] = {
      {"empty against another", empty, other, false},
      {"another against empty", other, empty, false},
      {"empty against empty", empty, empty, true},
      {"the same", other, other, true},
      {"empty against none", empty, kNone, true},
      {"no keyIdentifier field against another", issuerOnly, other, true},
  };
  // On a mismatch the refusal must be exactly the key identifier text. In the matching cases, any
  // refusal at all fails the case.
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.authorityKeyId = c.certAki;
    ListFacts list = List();
    list.authorityKeyId = c.listAki;
    const std::string why = Why(cert, list);
    EXPECT_EQ(why.empty(), c.answers) << c.name << ": " << why;
    if (!c.answers) {
      EXPECT_EQ(why,
                "is not from the certificate's issuer: its authority key identifier is not "
                "the certificate's")
          << c.name;
    }
  }
}

// The issuer's name as RFC 5280 section 7.1 compares names, not its octets.
TEST(CrlCertScope, IssuerNames) {
  CertFacts cert = Cert();
  ListFacts list = List();
  // "TEST CA" in PrintableString against kIssuer's "Test CA" in UTF8String: the octets differ, yet
  // they are the same name here.
  list.issuerDer = kIssuerPrintable;
  EXPECT_EQ(Why(cert, list), "");
  // One letter changed, "TEST CB", makes another name, and the list is refused with the issuer
  // name text.
  list.issuerDer =
      DerEncode(0x30, DerEncode(0x31, DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x03}) +
                                                          DerEncode(0x13, "TEST CB"))));
  EXPECT_EQ(Why(cert, list),
            "is not from the certificate's issuer: its issuer name is not the certificate's");
}

// Extensions found unreadable or twice when the facts were read are the
// first reason after the issuer's name.
TEST(CrlCertScope, ExtensionProblemsComeFirst) {
  CertFacts cert = Cert();
  ListFacts list = List();
  // delta alone already leaves the list unable to answer, as the end of
  // ReasonsOfTheDistributionPoints shows; the extension problem is still the reason given.
  list.delta = true;
  list.extensionProblem = "its CRL extensions cannot be read";
  EXPECT_EQ(Why(cert, list),
            "cannot answer for the certificate: its CRL extensions cannot be read");
  // With a problem on both sides, the certificate's problem is the one reported.
  cert.extensionProblem = "the certificate's extensions cannot be read";
  EXPECT_EQ(Why(cert, list),
            "cannot answer for the certificate: the certificate's extensions cannot be read");
  // An empty Name no longer matches the list's issuer, and that refusal comes before both
  // extension problems.
  cert.issuerDer = DerEncode(0x30, "");
  EXPECT_NE(Why(cert, list).find("is not from the certificate's issuer"), std::string::npos);
}

TEST(CrlCertScope, DistributionPointNames) {
  const std::string relative = DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA1, kRdn)));
  // The directoryName the relative name stands for: the issuer with the RDN added.
  std::string issuerRdns = kIssuer.substr(2);
  // A [4] directoryName of those RDNs followed by a SET holding kRdn: the full name that the
  // relative name stands for.
  const std::string fullDir = DerEncode(0xA4, DerEncode(0x30, issuerRdns + DerEncode(0x31, kRdn)));
  // The issuer alone as a directoryName, lacking the added RDN, so it does not match the relative
  // name.
  const std::string issuerDir = DerEncode(0xA4, kIssuer);
  struct Case {
    const char* name;
    Value certPoints;
    std::string issuingPoint;
    bool answers;
  };
  // Without cRLDistributionPoints, the list's named scope must hold the issuer's own
  // directoryName, compared as a name; a URI there gives no answer.
  const Case cases[] = {
      {"the same URI", CertPoints(Uri("http://a/")), PointByName(Uri("http://a/")), true},
      {"another URI", CertPoints(Uri("http://a/")), PointByName(Uri("http://b/")), false},
      {"one of two names", CertPoints(Uri("http://a/") + Uri("http://b/")),
       PointByName(Uri("http://c/") + Uri("http://b/")), true},
      {"relative name, the full name in the certificate", CertPoints(fullDir), relative, true},
      {"relative name in both",
       DerEncode(0x30, DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA1, kRdn)))), relative, true},
      {"relative name, another full name", CertPoints(issuerDir), relative, false},
      {"no points in the certificate: the issuer's name", kNone, PointByName(issuerDir), true},
      {"no points in the certificate, a URI", kNone, PointByName(Uri("http://a/")), false},
      // A point with cRLIssuer is served by that issuer's indirect list.
      {"a point named by its cRLIssuer only",
       DerEncode(0x30, DerEncode(0x30, DerEncode(0xA2, Uri("http://i/")))),
       PointByName(Uri("http://i/")), false},
      {"the list's name on a point with cRLIssuer",
       DerEncode(0x30, DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, Uri("http://a/"))) +
                                           DerEncode(0xA2, DerEncode(0xA4, kIssuer)))),
       PointByName(Uri("http://a/")), false},
      {"no name in the list's scope", CertPoints(Uri("http://a/")), DerEncode(0x30, ""), true},
      {"no points in the certificate: the issuer's name in PrintableString", kNone,
       PointByName(DerEncode(0xA4, kIssuerPrintable)), true},
      {"a directoryName in another string type", CertPoints(DerEncode(0xA4, kIssuerPrintable)),
       PointByName(issuerDir), true},
  };
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.distributionPoints = c.certPoints;
    ListFacts list = List();
    list.issuingPoint = c.issuingPoint;
    const std::string why = Why(cert, list);
    EXPECT_EQ(why.empty(), c.answers) << c.name << ": " << why;
  }
  // A relative name in both, each relative to its own issuer's encoding:
  // the list's in PrintableString, the certificate's in UTF8String.
  CertFacts cert = Cert();
  // Both relative names hold the same kRdn but expand against different issuers, which differ in
  // string type and case; the two expansions must still compare equal.
  cert.distributionPoints =
      DerEncode(0x30, DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA1, kRdn))));
  ListFacts list = List();
  list.issuerDer = kIssuerPrintable;
  list.issuingPoint = relative;
  EXPECT_EQ(Why(cert, list), "");
}

// RFC 5280 section 6.3.3 (d): the certificate's points through which the
// list answers (those its scope names, or without a named scope those
// without cRLIssuer) and their reasons; a point without reasons has all
// eight. Short of the eight, a serial the list does not hold is no answer.
TEST(CrlCertScope, ReasonsOfTheDistributionPoints) {
  const std::string a = DerEncode(0xA0, DerEncode(0xA0, Uri("http://a/")));
  const std::string b = DerEncode(0xA0, DerEncode(0xA0, Uri("http://b/")));
  // A [1] reasons BIT STRING: 06 unused bits, and octet 40 sets bit 1, keyCompromise.
  const std::string keyCompromise = Bytes({0x81, 0x02, 0x06, 0x40});
  // 05 unused bits, and octet 20 sets bit 2, cACompromise.
  const std::string caCompromise = Bytes({0x81, 0x02, 0x05, 0x20});
  // 07 unused bits over two octets: 7F sets bits 1 to 7 and 80 sets bit 8, aACompromise, so all
  // eight reasons are covered.
  const std::string allEight = Bytes({0x81, 0x03, 0x07, 0x7F, 0x80});
  // No unused bits, so FF sets bits 0 to 7. Bit 0 names no reason and bit 8 is missing, which
  // leaves seven reasons.
  const std::string bitsZeroToSeven = Bytes({0x81, 0x02, 0x00, 0xFF});
  // Only bit 0 is set, which names no reason, so the point covers none.
  const std::string unusedBitOnly = Bytes({0x81, 0x02, 0x07, 0x80});
  // A cRLIssuer [2] naming a URI. A point carrying it is served by that issuer's list, so it never
  // counts toward this list's reasons.
  const std::string issuerI = DerEncode(0xA2, Uri("http://i/"));
  // Each argument becomes one DistributionPoint SEQUENCE inside a single cRLDistributionPoints
  // SEQUENCE.
  auto points = [](std::initializer_list<std::string> list) {
    std::string all;
    for (const std::string& p : list) all += DerEncode(0x30, p);
    return Value(DerEncode(0x30, all));
  };
  const Value scopeA = PointByName(Uri("http://a/"));
  const Value scopeB = PointByName(Uri("http://b/"));
  struct Case {
    const char* name;
    Value certPoints;
    Value scope;
    const char* covers;  // nullptr: the list answers for any serial
  };
  // The reasons are the union over the points that count, and a single counting point without
  // reasons brings all eight. Points with cRLIssuer are left out; when none are left, as with no
  // points at all, the list answers for any serial.
  const Case cases[] = {
      {"keyCompromise, no scope", points({a + keyCompromise}), kNone,
       "only the reasons keyCompromise"},
      {"keyCompromise, the scope names it", points({a + keyCompromise}), scopeA,
       "only the reasons keyCompromise"},
      {"without reasons", points({a}), scopeA, nullptr},
      {"without reasons, no scope", points({a}), kNone, nullptr},
      {"two points, one without reasons", points({a + keyCompromise, b}), kNone, nullptr},
      {"two points of two reasons", points({a + keyCompromise, b + caCompromise}), kNone,
       "only the reasons keyCompromise, cACompromise"},
      {"the scope names the point without reasons", points({a + keyCompromise, b}), scopeB,
       nullptr},
      {"the scope names the point of keyCompromise", points({a + keyCompromise, b}), scopeA,
       "only the reasons keyCompromise"},
      {"a point with cRLIssuer does not count without a named scope",
       points({a + keyCompromise + issuerI}), kNone, nullptr},
      {"a point with cRLIssuer does not count under a named scope either",
       points({a + keyCompromise, a + issuerI}), scopeA, "only the reasons keyCompromise"},
      {"all eight bits", points({a + allEight}), kNone, nullptr},
      {"bits 0 to 7: aACompromise missing", points({a + bitsZeroToSeven}), kNone,
       "only the reasons keyCompromise, cACompromise, affiliationChanged, superseded, "
       "cessationOfOperation, certificateHold, privilegeWithdrawn for"},
      {"the unused bit only", points({a + unusedBitOnly}), kNone, "none of the reasons"},
      {"no distribution points", kNone, kNone, nullptr},
  };
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.distributionPoints = c.certPoints;
    ListFacts list = List();
    list.issuingPoint = c.scope;
    // refusal stays empty in every case: reasons decide only, through unlistedRefusal, whether a
    // serial the list lacks gets an answer.
    const ListScope scope = CheckListScope(cert, list, kNow);
    EXPECT_EQ(scope.refusal, "") << c.name;
    if (c.covers == nullptr) {
      EXPECT_EQ(scope.unlistedRefusal, "") << c.name;
    } else {
      // unlistedRefusal must start with the prefix and name the covered reasons, in bit order,
      // after "it covers".
      EXPECT_EQ(scope.unlistedRefusal.rfind("cannot answer for the certificate: it covers ", 0), 0u)
          << c.name << ": " << scope.unlistedRefusal;
      EXPECT_NE(scope.unlistedRefusal.find(std::string("it covers ") + c.covers), std::string::npos)
          << c.name << ": " << scope.unlistedRefusal;
    }
  }
  // kAllReasons names all eight reasons, bit 1 to bit 8, in the same order the covers texts above
  // use.
  EXPECT_EQ(ReasonNames(kAllReasons),
            "keyCompromise, cACompromise, affiliationChanged, superseded, cessationOfOperation, "
            "certificateHold, privilegeWithdrawn, aACompromise");
  // A list that cannot answer at all says nothing about reasons.
  CertFacts cert = Cert();
  cert.distributionPoints = points({a + keyCompromise});
  ListFacts list = List();
  // A delta list refuses outright, so unlistedRefusal stays empty even though the point covers
  // only keyCompromise.
  list.delta = true;
  EXPECT_EQ(CheckListScope(cert, list, kNow).unlistedRefusal, "");
}

TEST(CrlCertScope, FlagsOfTheScope) {
  // basicConstraints values: cA TRUE as DER writes it and as other writers
  // do (any octet but 00), an explicit FALSE, a pathLenConstraint alone.
  const Value ca = Bytes({0x30, 0x03, 0x01, 0x01, 0xFF});
  // cA written as 01 or as 80: any nonzero octet reads as TRUE.
  const Value caOne = Bytes({0x30, 0x03, 0x01, 0x01, 0x01});
  const Value caEighty = Bytes({0x30, 0x03, 0x01, 0x01, 0x80});
  // cA TRUE followed by a pathLenConstraint of 0.
  const Value caWithLength = Bytes({0x30, 0x06, 0x01, 0x01, 0xFF, 0x02, 0x01, 0x00});
  const Value explicitFalse = Bytes({0x30, 0x03, 0x01, 0x01, 0x00});
  // No cA at all, which counts as FALSE, so the certificate is an end entity, just as with kNone.
  const Value empty = Bytes({0x30, 0x00});
  struct Case {
    const char* name;
    int tag;
    int value;
    Value basicConstraints;
    bool answers;
  };
  // User-only refuses a CA under any TRUE encoding, and CA-only refuses an end entity whether cA
  // is absent or explicitly FALSE. Indirect and attribute-only scopes refuse unless their flag is
  // 00.
  const Case cases[] = {
      {"user certificates only, end entity", 0x81, 0xFF, kNone, true},
      {"user certificates only, end entity with an empty value", 0x81, 0xFF, empty, true},
      {"user certificates only, explicit FALSE", 0x81, 0xFF, explicitFalse, true},
      {"user certificates only, CA", 0x81, 0xFF, ca, false},
      {"user certificates only, CA of cA 01", 0x81, 0xFF, caOne, false},
      {"user certificates only, CA of cA 80", 0x81, 0xFF, caEighty, false},
      {"user certificates only, CA with a path length", 0x81, 0xFF, caWithLength, false},
      {"user certificates only FALSE, CA", 0x81, 0x00, ca, true},
      {"CA certificates only, CA", 0x82, 0xFF, ca, true},
      {"CA certificates only, CA of cA 01", 0x82, 0xFF, caOne, true},
      {"CA certificates only, end entity", 0x82, 0xFF, kNone, false},
      {"CA certificates only, explicit FALSE", 0x82, 0xFF, explicitFalse, false},
      {"indirect", 0x84, 0xFF, kNone, false},
      {"indirect FALSE", 0x84, 0x00, kNone, true},
      {"attribute certificates only", 0x85, 0xFF, kNone, false},
      {"attribute certificates only, BER TRUE", 0x85, 0x01, kNone, false},
  };
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.basicConstraints = c.basicConstraints;
    ListFacts list = List();
    // A scope holding one BOOLEAN under `tag`: 81 onlyContainsUserCerts, 82 onlyContainsCACerts,
    // 84 indirectCRL and 85 onlyContainsAttributeCerts, as the case names read; a value of 00
    // leaves the flag off.
    list.issuingPoint = DerEncode(0x30, Bytes({c.tag, 0x01, c.value}));
    EXPECT_EQ(Why(cert, list).empty(), c.answers) << c.name << ": " << Why(cert, list);
  }
  // onlySomeReasons, whatever reasons it names.
  CertFacts cert = Cert();
  ListFacts list = List();
  // onlySomeReasons [3] with seven unused bits and octet 80, so bit 0 alone. The refusal names
  // onlySomeReasons whatever bits are set.
  list.issuingPoint = DerEncode(0x30, Bytes({0x83, 0x02, 0x07, 0x80}));
  EXPECT_NE(Why(cert, list).find("onlySomeReasons"), std::string::npos);
}

// A basicConstraints value that does not read leaves a list of user or CA
// certificates only unable to answer; any other list does not ask.
TEST(CrlCertScope, UnreadableBasicConstraints) {
  const struct {
    const char* name;
    std::string value;
  } values[] = {
      {"cut short", Bytes({0x30, 0x03, 0x01, 0x01})},
      {"not a SEQUENCE", Bytes({0x04, 0x00})},
      {"BOOLEAN of two octets", Bytes({0x30, 0x04, 0x01, 0x02, 0xFF, 0xFF})},
      {"pathLenConstraint before cA", Bytes({0x30, 0x06, 0x02, 0x01, 0x00, 0x01, 0x01, 0xFF})},
      {"negative pathLenConstraint", Bytes({0x30, 0x03, 0x02, 0x01, 0xFF})},
      {"pathLenConstraint not in its shortest form", Bytes({0x30, 0x04, 0x02, 0x02, 0x00, 0x01})},
      {"pathLenConstraint of no octets", Bytes({0x30, 0x02, 0x02, 0x00})},
      {"element after pathLenConstraint",
       Bytes({0x30, 0x08, 0x01, 0x01, 0xFF, 0x02, 0x01, 0x00, 0x05, 0x00})},
      {"trailing octets", Bytes({0x30, 0x03, 0x01, 0x01, 0xFF, 0x00})},
  };
  // Worked cases: 02 01 FF is the INTEGER -1, 02 02 00 01 carries a leading 00 that the shortest
  // form drops, and 02 00 has no octets at all.
  for (const auto& v : values) {
    for (const int flag : {0x81, 0x82}) {
      CertFacts cert = Cert();
      cert.basicConstraints = v.value;
      ListFacts list = List();
      // With onlyContainsUserCerts or onlyContainsCACerts set, the value must be read, so the
      // refusal names basicConstraints.
      list.issuingPoint = DerEncode(0x30, Bytes({flag, 0x01, 0xFF}));
      EXPECT_EQ(Why(cert, list),
                "cannot answer for the certificate: the certificate's basicConstraints cannot be "
                "read")
          << v.name << ", flag " << flag;
      // Without a scope nothing asks for basicConstraints, so the same value leaves the list
      // answering.
      list.issuingPoint = kNone;
      EXPECT_EQ(Why(cert, list), "") << v.name;
    }
  }
}

// The list's entries are keyed by a text of its issuer's attributes, which
// only a Name has: an issuer of another shape answers nothing, whichever
// side carries it and even when both carry the same octets.
TEST(CrlCertScope, IssuersThatAreNoName) {
  // cn is a well-formed attribute; bare is an OID and a UTF8String with no SEQUENCE around them.
  const std::string cn = DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x03}) +
                                             DerEncode(0x0C, "Alpha CA"));
  const std::string bare = Bytes({0x06, 0x03, 0x55, 0x04, 0x03}) + DerEncode(0x0C, "Beta");
  const std::string rdn = DerEncode(0x31, cn);
  const struct {
    const char* name;
    std::string issuer;
  } issuers[] = {
      {"RDN without its SEQUENCE", DerEncode(0x30, rdn + DerEncode(0x31, bare))},
      {"attribute without its SET", DerEncode(0x30, rdn + cn)},
      {"SET in a SET", DerEncode(0x30, DerEncode(0x31, rdn))},
      {"SEQUENCE in the attribute", DerEncode(0x30, DerEncode(0x31, DerEncode(0x30, cn)))},
      {"empty SET before a bare one", DerEncode(0x30, DerEncode(0x31, "") + DerEncode(0x31, bare))},
  };
  // The list's issuer is checked first. Broken on the list alone, or on both sides even with equal
  // octets, it is the list's issuer that cannot be read; once the list's is back to kIssuer, the
  // certificate's issuer is reported.
  for (const auto& i : issuers) {
    CertFacts cert = Cert();
    ListFacts list = List();
    list.issuerDer = i.issuer;
    EXPECT_EQ(Why(cert, list), "cannot answer for the certificate: its issuer cannot be read")
        << i.name;
    cert.issuerDer = i.issuer;
    EXPECT_EQ(Why(cert, list), "cannot answer for the certificate: its issuer cannot be read")
        << i.name;
    list.issuerDer = kIssuer;
    EXPECT_EQ(Why(cert, list),
              "cannot answer for the certificate: the certificate's issuer cannot be read")
        << i.name;
  }
}

TEST(CrlCertScope, Times) {
  struct Case {
    const char* text;
    bool generalized;
    bool reads;
    int64_t seconds;
  };
  // Worked values: two-digit years 50 to 99 are 19xx and 00 to 49 are 20xx, so 691231235959Z is -1
  // and 491231235959Z is 2524607999. 7001010001Z omits the seconds and gives 60, and a fraction is
  // dropped, so .5 gives the whole second.
  const Case cases[] = {
      {"700101000000Z", false, true, 0},
      {"691231235959Z", false, true, -1},
      {"491231235959Z", false, true, 2524607999},
      {"500101000000Z", false, true, -631152000},
      {"7001010001Z", false, true, 60},
      {"19700101000001Z", true, true, 1},
      {"20600101000000Z", true, true, 2840140800},
      {"20600101000000.5Z", true, true, 2840140800},
      {"20240229120000Z", true, true, 1709208000},
      {"700101000000", false, false, 0},
      {"700101000000+0100", false, false, 0},
      {"701301000000Z", false, false, 0},
      {"700132000000Z", false, false, 0},
      {"700101240000Z", false, false, 0},
      {"70010100000Z", false, false, 0},
      {"7001010000000Z", false, false, 0},
      {"197001010000Z", true, false, 0},
      {"19700101000000.Z", true, false, 0},
      {"19700101000000.xZ", true, false, 0},
      {"Z", false, false, 0},
      {"", true, false, 0},
  };
  // The later rows must not read: no Z, an offset, month 13, day 32, hour 24, eleven or thirteen
  // digits, GeneralizedTime without seconds, an empty or non-digit fraction, and empty text.
  for (const Case& c : cases) {
    int64_t seconds = 0;
    EXPECT_EQ(TimeSeconds(c.text, c.generalized, &seconds), c.reads) << c.text;
    if (c.reads) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

TEST(CrlCertScope, TimeEdges) {
  CertFacts cert = Cert();
  ListFacts list = List();
  list.nextUpdate = "261213000000Z";  // exactly now: not yet passed
  EXPECT_EQ(Why(cert, list), "");
  // One second before kNow counts as passed.
  list.nextUpdate = "261212235959Z";
  EXPECT_NE(Why(cert, list).find("has passed"), std::string::npos);
  // Four digits fail to read as a time, which is a refusal of its own rather than a passed time.
  list.nextUpdate = "2026";
  EXPECT_NE(Why(cert, list).find("does not read as a time"), std::string::npos);
  // Back to List, then a thisUpdate one second after kNow.
  list = List();
  list.thisUpdate = "261213000001Z";
  EXPECT_NE(Why(cert, list).find("is in the future"), std::string::npos);
}

}  // namespace
}  // namespace krohost
