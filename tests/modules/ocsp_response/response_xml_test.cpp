// The <OCSPResponse> text: a response whose every byte the test fixes,
// compared line by line, and the embedded certificate rendered through a
// stand-in certificate manager that counts its calls and fails on demand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_cert_manager.h"
#include "tests/modules/ocsp_response/response_support.h"

namespace {

using namespace ocsptest;

// Dotted OID that CertId places in the CertID's AlgorithmIdentifier; the expected text shows it
// back unchanged in the HashAlg line.
const std::string kSha1 = "1.3.14.3.2.26";

// CertID { sha1, 20 x 11, 20 x 22, serial }
std::string CertId(const std::string& serial) {
  // Builds the CertID SEQUENCE: an AlgorithmIdentifier (OID plus NULL 05 00), two 20-byte OCTET
  // STRINGs and an INTEGER (tag 0x02). The serial bytes go in exactly as given, so callers can
  // pass padded, negative or oversized encodings.
  return Seq(Seq(Oid(kSha1) + Bytes({0x05, 0x00})) + Octets(std::string(20, '\x11')) +
             Octets(std::string(20, '\x22')) + Tlv(0x02, serial));
}

// A response by key hash with one good SingleResponse, no certificates.
std::string OneGoodResponse(const std::string& certs = "",
                            const std::string& serial = Bytes({0x01, 0x02})) {
  // SingleResponse: the CertID, the good status as an empty context tag [0] (80 00), and
  // thisUpdate. The expected text renders that status as IsGood val="0".
  const std::string single =
      Seq(CertId(serial) + Bytes({0x80, 0x00}) + Time("20260115100000Z"));
  // ResponseData with no version element: responder [2] wrapping a 20-byte 0x33 key hash,
  // producedAt, and a one-element responses SEQUENCE.
  const std::string data = Seq(Tlv(0xA2, Octets(std::string(20, '\x33'))) +
                               Time("20260115100500Z") + Seq(single));
  // The signature BIT STRING 00 AB CD keeps its unused-bits octet, which is why ExtSigDigest reads
  // "00ABCD". Certificates are appended raw after the signature.
  const std::string basic = Seq(data + Seq(Oid("1.2.840.113549.1.1.11") + Bytes({0x05, 0x00})) +
                                Tlv(0x03, Bytes({0x00, 0xAB, 0xCD})) + certs);
  // Outer response: ENUMERATED 0 (rendered as RespStatus "00"), then [0] holding the response-type
  // OID and the BasicOCSPResponse in an OCTET STRING.
  return Seq(Tlv(0x0A, Bytes({0x00})) + Tlv(0xA0, Seq(Oid("1.3.6.1.5.5.7.48.1.1") + Octets(basic))));
}

// Returns whatever text Module().Xml left behind, even on failure. The status goes out only when
// the caller asks for it.
std::string Xml(int32_t handle, kroStatus* status = nullptr) {
  std::string xml;
  const kroStatus s = Module().Xml(handle, &xml);
  if (status != nullptr) *status = s;
  return xml;
}

TEST(OcspResponseXml, OneGoodResponseWithoutCertificates) {
  Opened r(OneGoodResponse());
  ASSERT_EQ(r.status(), KRO_OK);
  // The whole text is compared byte for byte, blank lines included. SerNumb 258 comes from the
  // default serial 01 02 (1*256+2), and RespTotal 1 counts the single SingleResponse.
  const std::string expected =
      "<OCSPResponse>\n\n"
      "<RespStatus val=\"00\"/>\n"
      "<AttrOID val=\"1.3.6.1.5.5.7.48.1.1\"/>\n\n"
      "<BasicOCSPResponse>\n\n"
      "<ResponseData>\n"
      "<Version val=\"01\"/>\n"
      "<ResponderID>\n"
      "<KeyHash val=\"3333333333333333333333333333333333333333\"/>\n"
      "</ResponderID>\n"
      "<ProducedAt val=\"20260115100500Z\"/>\n"
      "<RespTotal val=\"1\"/>\n"
      "<Responses>\n\n"
      "<SingleResponse>\n\n"
      "<CertID>\n\n"
      "<HashAlg val=\"1.3.14.3.2.26\"/>\n"
      "<IssrNameHash val=\"1111111111111111111111111111111111111111\"/>\n"
      "<IssrKeyHash val=\"2222222222222222222222222222222222222222\"/>\n"
      "<SerNumb val=\"258\"/>\n"
      "<SerNumbHex val=\"0102\"/>\n"
      "</CertID>\n\n"
      "<CertStatus>\n\n"
      "<IsGood val=\"0\"/>\n"
      "</CertStatus>\n\n"
      "<ThisUpdate val=\"20260115100000Z\"/>\n"
      "</SingleResponse>\n\n"
      "\n</Responses>\n\n"
      "</ResponseData>\n\n"
      "<ExtSigAlg val=\"1.2.840.113549.1.1.11\"/>\n"
      "<ExtSigDigest val=\"00ABCD\"/>\n"
      "</BasicOCSPResponse>\n\n"
      "</OCSPResponse>\n\n";
  kroStatus status = 0;
  EXPECT_EQ(Xml(r.handle(), &status), expected);
  EXPECT_EQ(status, KRO_OK);
}

// Each serial is read as a signed big-endian INTEGER. 00 FF is +255 because of the leading zero,
// and FF alone is -1. 01 followed by 63 zeros (64 octets) is 2^504. At 65 octets or more the
// decimal value is empty, while the hex line is still expected.
TEST(OcspResponseXml, SerialInDecimalUpToSixtyFourOctets) {
  const struct {
    std::string serial;
    const char* decimal;
  } kCases[] = {
      {Bytes({0x00, 0xFF}), "255"},
      {Bytes({0xFF}), "-1"},
      {std::string(1, '\x01') + std::string(63, '\0'),  // 2^504
       "5237424972633826992021103514924158643546627273668903"
       "6631732661889538140742474792878132321477214466514414"
       "186946040961136147476104734166288853256441430016"},
      {std::string(1, '\x01') + std::string(64, '\0'), ""},
      {std::string(4000, '\x7F'), ""},
  };
  for (const auto& c : kCases) {
    Opened r(OneGoodResponse("", c.serial));
    ASSERT_EQ(r.status(), KRO_OK);
    const std::string xml = Xml(r.handle());
    std::string hex;
    // Uppercase hex of the raw serial bytes, high nibble first; for example 0x0F gives "0F".
    for (const unsigned char b : c.serial) {
      hex += "0123456789ABCDEF"[b >> 4];
      hex += "0123456789ABCDEF"[b & 15];
    }
    const size_t at = xml.find("<SerNumb val=\"");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of `<SerNumb val="`. The value runs from there to the next quote.
    const std::string shown = xml.substr(at + 14, xml.find('"', at + 14) - at - 14);
    // The serial size is streamed so a failure shows which case failed.
    EXPECT_EQ(shown, c.decimal) << c.serial.size();
    EXPECT_NE(xml.find("<SerNumbHex val=\"" + hex + "\"/>"), std::string::npos);
  }
}

TEST(OcspResponseXml, RevocationBlocksAndSingleExtensions) {
  Opened r(Fixture("enc_single_extensions.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  const std::string xml = Xml(r.handle());
  const char* kExpected[] = {
      // revoked, keyCompromise
      "<IsGood val=\"1\"/>\n<RevokInfo>\n\n<ExpTime val=\"20230101120000Z\"/>\n"
      "<Reason val=\"keyCompromise\"/>\n</RevokInfo>\n\n",
      // the extensions in map order: 1.2.3.4.5 < 1.3.36... < 2.5.29.21 < 2.5.29.29
      "<Exts>\n<Ext>\n<ExtOID val=\"1.2.3.4.5\"/>\n<Crit val=\"0\"/>\n<Value val=\"0402ABCD\"/>\n"
      "</Ext>\n<Ext>\n<ExtOID val=\"1.3.36.8.3.12\"/>\n<Crit val=\"0\"/>\n"
      "<CertInDirSince val=\"20250101000000Z\"/>\n</Ext>\n",
      "<CertHashAlg val=\"2.16.840.1.101.3.4.2.1\"/>\n<CertHashVal val=\""
      "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\"/>\n",
      "<ExtOID val=\"2.5.29.21\"/>\n<Crit val=\"0\"/>\n<Reason val=\"0A0101\"/>\n",
      "<ExtOID val=\"2.5.29.29\"/>\n<Crit val=\"1\"/>\n<Issuer>\n<GNames>\n",
      "<Name val=\"crl.korvalis.test\"/>\n</GName>\n</GNames>\n</Issuer>\n</Ext>\n</Exts>\n"
      "</SingleResponse>\n\n",
      // the unknown status
      "<IsGood val=\"2\"/>\n</CertStatus>\n\n",
      // response extensions
      "\n</Responses>\n\n\n<Exts>\n\n<Ext>\n<ExtOID val=\"1.3.6.1.5.5.7.48.1.2\"/>\n"
      "<Crit val=\"0\"/>\n<Value val=\"04020102\"/>\n</Ext>\n\n</Exts>\n\n</ResponseData>\n\n",
  };
  // Each piece must appear at or after the previous match. from moves to the match start rather
  // than its end, and a miss leaves it unchanged so later pieces are still checked.
  size_t from = 0;
  for (const char* piece : kExpected) {
    const size_t at = xml.find(piece, from);
    EXPECT_NE(at, std::string::npos) << piece;
    if (at != std::string::npos) from = at;
  }
  // A revoked status without reason has no Reason line in its block.
  Opened noReason(Fixture("py_revoked_no_reason.der"));
  const std::string plain = Xml(noReason.handle());
  EXPECT_NE(plain.find("<RevokInfo>\n\n<ExpTime val=\"20250304050607Z\"/>\n</RevokInfo>"),
            std::string::npos);
}

TEST(OcspResponseXml, EdgeLayouts) {
  // No SingleResponse: a total of 0 and no Responses block.
  Opened empty(Fixture("enc_empty_responses.der"));
  std::string xml = Xml(empty.handle());
  EXPECT_NE(xml.find("<RespTotal val=\"0\"/>\n</ResponseData>"), std::string::npos);
  EXPECT_EQ(xml.find("<Responses>"), std::string::npos);
  // A bare BasicOCSPResponse: no status lines.
  Opened bare(Fixture("enc_bare_basic.der"));
  xml = Xml(bare.handle());
  // rfind(x, 0) == 0 works as a starts-with test: without a status the text opens directly with
  // BasicOCSPResponse.
  EXPECT_EQ(xml.rfind("<OCSPResponse>\n\n<BasicOCSPResponse>\n\n<ResponseData>\n<Version val=\"00\"/>", 0), 0u);
  EXPECT_EQ(xml.find("RespStatus"), std::string::npos);
  // An empty status ENUMERATED: the BasicOCSPResponse alone.
  Opened noStatus(Fixture("enc_status_empty.der"));
  xml = Xml(noStatus.handle());
  // An empty status ENUMERATED drops the OCSPResponse wrapper entirely, not just the status line.
  EXPECT_EQ(xml.rfind("<BasicOCSPResponse>\n\n", 0), 0u);
  EXPECT_EQ(xml.find("<OCSPResponse>"), std::string::npos);
  EXPECT_EQ(xml.find("</OCSPResponse>"), std::string::npos);
  // Markup in a responder name and a non-SingleResponse element.
  Opened hostile(Fixture("enc_hostile_fields.der"));
  xml = Xml(hostile.handle());
  // Markup characters in the responder name must come out escaped, and the raw form must not
  // appear.
  EXPECT_NE(xml.find("&lt;Resp &amp; &quot;Co&quot;&gt;"), std::string::npos);
  EXPECT_EQ(xml.find("<Resp &"), std::string::npos);
  // RespTotal counts all three elements of the responses SEQUENCE, but only two of them render as
  // SingleResponse blocks.
  EXPECT_NE(xml.find("<RespTotal val=\"3\"/>"), std::string::npos);
  size_t singles = 0;
  // Counts occurrences. Each search resumes one character past the last hit.
  for (size_t at = xml.find("<SingleResponse>"); at != std::string::npos;
       at = xml.find("<SingleResponse>", at + 1)) {
    ++singles;
  }
  EXPECT_EQ(singles, 2u);
  EXPECT_NE(xml.find("<HashAlg val=\"\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<ExtSigAlg val=\"\"/>\n<ExtSigDigest val=\"\"/>"), std::string::npos);
}

// The fixture's first certificate and the certificate manager's calls.
class CertManagerTest : public ::testing::Test {
 protected:
  // The fake is installed into the module's records before each test. TearDown clears the
  // cert-manager word so later tests in the process see no manager.
  void SetUp() override { fake_.Install(Module().records()); }
  void TearDown() override {
    Module().records().facetBlock[Krnl::kFacetBlockCertManagerWord] = nullptr;
  }

  // Uses EXPECT rather than ASSERT because ASSERT_* cannot return from a function that returns a
  // value.
  std::string RenderedXml(const char* fixture, kroStatus* status = nullptr) {
    Opened r(Fixture(fixture));
    EXPECT_EQ(r.status(), KRO_OK);
    return Xml(r.handle(), status);
  }

  krotest::FakeCertManager fake_;
};

TEST_F(CertManagerTest, RendersTheFirstCertificateOnce) {
  Opened r(Fixture("enc_bare_basic.der"));
  std::vector<std::string> certs;
  // The fixture carries two certificates. Only the first may be rendered, and only once.
  ASSERT_EQ(Module().Certificates(r.handle(), &certs), KRO_OK);
  ASSERT_EQ(certs.size(), 2u);
  // The fake's text has markup and a bare &. The check below expects it inserted verbatim, without
  // escaping.
  fake_.text = "<Cert a=\"1\">&raw</Cert>\n";
  const std::string xml = Xml(r.handle());
  EXPECT_EQ(fake_.opens, 1);
  EXPECT_EQ(fake_.renders, 1);
  EXPECT_EQ(fake_.closes, 1);
  EXPECT_EQ(fake_.provider, "Brenhold Tessaril AG");
  EXPECT_EQ(fake_.format, "Korvalis X509 CertificateManager");
  // The fake must receive exactly the bytes of the first certificate from Module().Certificates.
  EXPECT_EQ(fake_.rendered, certs[0]);
  EXPECT_EQ(fake_.handleSeen, krotest::FakeCertManager::Handle());
  // Inserted as it comes, after the signature lines.
  EXPECT_NE(xml.find("\"/>\n<Cert a=\"1\">&raw</Cert>\n</BasicOCSPResponse>\n\n"),
            std::string::npos);
}

TEST_F(CertManagerTest, FailuresLeaveTheCertificateOut) {
  // Without a certificate manager (no host record behind word 567).
  Module().records().facetBlock[Krnl::kFacetBlockCertManagerWord] = nullptr;
  // The baseline is taken before the fake is reinstalled. Each failure case below must reproduce
  // this text exactly.
  const std::string withoutCert = RenderedXml("openssl_good_by_name.der");
  fake_.Install(Module().records());
  ASSERT_NE(withoutCert.find("</BasicOCSPResponse>"), std::string::npos);
  const struct {
    const char* name;
    kroStatus open;
    kroStatus render;
    bool textNull;
    int32_t length;
    int closes;
  } kCases[] = {
      {"open fails: no render, no close", KRO_E_FAILED, KRO_OK, false, 0, 0},
      {"render fails: close still called", KRO_OK, KRO_E_DECODE, false, 0, 1},
      {"render gives no text", KRO_OK, KRO_OK, true, 0, 1},
      {"render gives a negative length", KRO_OK, KRO_OK, false, -5, 1},
  };
  for (const auto& c : kCases) {
    // Counters are reset per case because the same fake serves the whole loop.
    fake_.opens = fake_.renders = fake_.closes = 0;
    fake_.openResult = c.open;
    fake_.renderResult = c.render;
    fake_.textNull = c.textNull;
    fake_.lengthOverride = c.length;
    kroStatus status = 0;
    EXPECT_EQ(RenderedXml("openssl_good_by_name.der", &status), withoutCert) << c.name;
    EXPECT_EQ(status, KRO_OK) << c.name;
    EXPECT_EQ(fake_.opens, 1) << c.name;
    // Render is reached only after a successful open. Close follows any successful open, even when
    // render fails or returns unusable text.
    EXPECT_EQ(fake_.renders, c.open == KRO_OK ? 1 : 0) << c.name;
    EXPECT_EQ(fake_.closes, c.closes) << c.name;
  }
}

TEST_F(CertManagerTest, BrokenHostChainIsNoCertificate) {
  // The record's table word NULL, then the table's Render slot NULL.
  const std::string full = RenderedXml("openssl_good_by_name.der");
  // With an intact chain the fake's `<Rendered/>` text appears in the output.
  ASSERT_NE(full.find("<Rendered/>"), std::string::npos);
  fake_.record[0] = nullptr;
  EXPECT_EQ(RenderedXml("openssl_good_by_name.der").find("<Rendered/>"), std::string::npos);
  // Restores the record's table word so this step tests only the missing Render slot.
  fake_.record[0] = fake_.table.data();
  fake_.table[Krnl::kCertManagerRenderSlot] = nullptr;
  fake_.opens = 0;
  EXPECT_EQ(RenderedXml("openssl_good_by_name.der").find("<Rendered/>"), std::string::npos);
  // No open is counted, so a missing Render slot stops the manager before it opens anything.
  EXPECT_EQ(fake_.opens, 0);
}

TEST_F(CertManagerTest, NoCertificatesNoCall) {
  for (const char* fixture : {"openssl_multi_no_certs.der", "openssl_good_by_key.der"}) {
    fake_.opens = 0;
    RenderedXml(fixture);
    // The multi fixture has no certificates and must cause no open, while the by-key fixture has
    // one and causes exactly one.
    EXPECT_EQ(fake_.opens, std::string(fixture) == "openssl_good_by_key.der" ? 1 : 0) << fixture;
  }
}

}  // namespace
