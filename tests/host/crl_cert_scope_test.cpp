// Whether a list can answer for a certificate, on hand-made extension
// values: malformed encodings are a reason, never a crash or an answer;
// the times read as RFC 5280 writes them; a distribution point named
// relative to the issuer matches the full name it stands for.
#include <gtest/gtest.h>

#include <string>

#include "host/crl_cert_scope.h"
#include "host/der_reader.h"

namespace krohost {
namespace {

// 2026-12-13 00:00:00 UTC.
constexpr int64_t kNow = 1797120000;

std::string Bytes(std::initializer_list<int> octets) {
  std::string out;
  for (int o : octets) out.push_back(static_cast<char>(o));
  return out;
}

const std::string kIssuer =
    DerEncode(0x30, DerEncode(0x31, DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x03}) +
                                                        DerEncode(0x0C, "Test CA"))));
const std::string kRdn =
    DerEncode(0x30, Bytes({0x06, 0x03, 0x55, 0x04, 0x0B}) + DerEncode(0x0C, "CRLs"));

CertFacts Cert() {
  CertFacts cert;
  cert.serial = "\x12\x34";
  cert.issuerDer = kIssuer;
  return cert;
}

ListFacts List() {
  ListFacts list;
  list.issuerDer = kIssuer;
  list.thisUpdate = "260101000000Z";
  list.nextUpdate = "270101000000Z";
  return list;
}

std::string Uri(const std::string& text) { return DerEncode(0x86, text); }

// issuingDistributionPoint with a fullName of `names`.
std::string PointByName(const std::string& names) {
  return DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, names)));
}

// cRLDistributionPoints with one point of fullName `names`.
std::string CertPoints(const std::string& names) {
  return DerEncode(0x30, DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, names))));
}

TEST(CrlCertScope, MalformedEncodingsAreReasons) {
  struct Case {
    const char* name;
    std::string certAki;
    std::string certPoints;
    std::string listAki;
    std::string issuingPoint;
    const char* reason;
  };
  const std::string point = PointByName(Uri("http://a/"));
  const Case cases[] = {
      {"certificate's key identifier cut short", Bytes({0x30, 0x05, 0x80, 0x03, 1}), "", "", "",
       "the certificate's authorityKeyIdentifier does not decode"},
      {"list's key identifier not a SEQUENCE", "", "", Bytes({0x04, 0x01, 0x00}), "",
       "its authorityKeyIdentifier does not decode"},
      {"list's key identifier with trailing octets", "", "",
       DerEncode(0x30, DerEncode(0x80, "k")) + "x", "",
       "its authorityKeyIdentifier does not decode"},
      {"scope length past the end", "", "", "", Bytes({0x30, 0x7F, 0x81, 0x01, 0xFF}),
       "its issuingDistributionPoint does not decode"},
      {"scope with indefinite length", "", "", "", Bytes({0x30, 0x80, 0x00, 0x00}),
       "its issuingDistributionPoint does not decode"},
      {"scope length of nine octets", "", "", "", Bytes({0x30, 0x89, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}),
       "its issuingDistributionPoint does not decode"},
      {"scope element cut short", "", "", "", Bytes({0x30, 0x02, 0x81, 0x05}),
       "its issuingDistributionPoint does not decode"},
      {"point holding two names", "", "", "",
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA0, Uri("x")) + DerEncode(0xA0, Uri("y")))),
       "its issuingDistributionPoint does not decode"},
      {"point of an unknown form", "", "", "",
       DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA5, ""))),
       "its issuingDistributionPoint does not decode"},
      {"certificate's points not a SEQUENCE", "", Bytes({0x31, 0x00}), "", point,
       "the certificate's cRLDistributionPoints do not decode"},
      {"certificate's point cut short", "", Bytes({0x30, 0x03, 0x30, 0x05, 0xA0}), "", point,
       "the certificate's cRLDistributionPoints do not decode"},
      {"certificate's point not a SEQUENCE", "", DerEncode(0x30, DerEncode(0x04, "")), "", point,
       "the certificate's cRLDistributionPoints do not decode"},
  };
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.authorityKeyId = c.certAki;
    cert.distributionPoints = c.certPoints;
    ListFacts list = List();
    list.authorityKeyId = c.listAki;
    list.issuingPoint = c.issuingPoint;
    const std::string why = WhyListCannotAnswer(cert, list, kNow);
    EXPECT_EQ(why, std::string("cannot answer for the certificate: ") + c.reason) << c.name;
  }
}

TEST(CrlCertScope, DistributionPointNames) {
  const std::string relative = DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA1, kRdn)));
  // The directoryName the relative name stands for: the issuer with the RDN added.
  std::string issuerRdns = kIssuer.substr(2);
  const std::string fullDir = DerEncode(0xA4, DerEncode(0x30, issuerRdns + DerEncode(0x31, kRdn)));
  const std::string issuerDir = DerEncode(0xA4, kIssuer);
  struct Case {
    const char* name;
    std::string certPoints;  // empty: no cRLDistributionPoints
    std::string issuingPoint;
    bool answers;
  };
  const Case cases[] = {
      {"the same URI", CertPoints(Uri("http://a/")), PointByName(Uri("http://a/")), true},
      {"another URI", CertPoints(Uri("http://a/")), PointByName(Uri("http://b/")), false},
      {"one of two names", CertPoints(Uri("http://a/") + Uri("http://b/")),
       PointByName(Uri("http://c/") + Uri("http://b/")), true},
      {"relative name, the full name in the certificate", CertPoints(fullDir), relative, true},
      {"relative name in both",
       DerEncode(0x30, DerEncode(0x30, DerEncode(0xA0, DerEncode(0xA1, kRdn)))), relative, true},
      {"relative name, another full name", CertPoints(issuerDir), relative, false},
      {"no points in the certificate: the issuer's name", "", PointByName(issuerDir), true},
      {"no points in the certificate, a URI", "", PointByName(Uri("http://a/")), false},
      {"a point named by its cRLIssuer only",
       DerEncode(0x30, DerEncode(0x30, DerEncode(0xA2, Uri("http://i/")))),
       PointByName(Uri("http://i/")), true},
      {"no name in the list's scope", CertPoints(Uri("http://a/")), DerEncode(0x30, ""), true},
  };
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.distributionPoints = c.certPoints;
    ListFacts list = List();
    list.issuingPoint = c.issuingPoint;
    const std::string why = WhyListCannotAnswer(cert, list, kNow);
    EXPECT_EQ(why.empty(), c.answers) << c.name << ": " << why;
  }
}

TEST(CrlCertScope, FlagsOfTheScope) {
  struct Case {
    const char* name;
    int tag;
    int value;
    bool isCA;
    bool answers;
  };
  const Case cases[] = {
      {"user certificates only, end entity", 0x81, 0xFF, false, true},
      {"user certificates only, CA", 0x81, 0xFF, true, false},
      {"user certificates only FALSE, CA", 0x81, 0x00, true, true},
      {"CA certificates only, CA", 0x82, 0xFF, true, true},
      {"CA certificates only, end entity", 0x82, 0xFF, false, false},
      {"indirect", 0x84, 0xFF, false, false},
      {"indirect FALSE", 0x84, 0x00, false, true},
      {"attribute certificates only", 0x85, 0xFF, false, false},
      {"attribute certificates only, BER TRUE", 0x85, 0x01, false, false},
  };
  for (const Case& c : cases) {
    CertFacts cert = Cert();
    cert.isCA = c.isCA;
    ListFacts list = List();
    list.issuingPoint = DerEncode(0x30, Bytes({c.tag, 0x01, c.value}));
    EXPECT_EQ(WhyListCannotAnswer(cert, list, kNow).empty(), c.answers) << c.name;
  }
  // onlySomeReasons, whatever reasons it names.
  CertFacts cert = Cert();
  ListFacts list = List();
  list.issuingPoint = DerEncode(0x30, Bytes({0x83, 0x02, 0x07, 0x80}));
  EXPECT_NE(WhyListCannotAnswer(cert, list, kNow).find("onlySomeReasons"), std::string::npos);
}

TEST(CrlCertScope, Times) {
  struct Case {
    const char* text;
    bool generalized;
    bool reads;
    int64_t seconds;
  };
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
  EXPECT_EQ(WhyListCannotAnswer(cert, list, kNow), "");
  list.nextUpdate = "261212235959Z";
  EXPECT_NE(WhyListCannotAnswer(cert, list, kNow).find("has passed"), std::string::npos);
  list.nextUpdate = "2026";
  EXPECT_NE(WhyListCannotAnswer(cert, list, kNow).find("does not read as a time"),
            std::string::npos);
  list = List();
  list.thisUpdate = "261213000001Z";
  EXPECT_NE(WhyListCannotAnswer(cert, list, kNow).find("is in the future"), std::string::npos);
}

}  // namespace
}  // namespace krohost
