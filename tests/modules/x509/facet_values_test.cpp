// What the field queries and the <Certificate> document answer for crafted
// certificates (tests/data/x509, made by gen_fixtures.py): the structures of
// the model, the values of the queries, and the frame of the XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/input_doors.h"
#include "tests/modules/x509/facet_support.h"

namespace x509test {
namespace {

using krohost::CertReader;

// Status codes are compared through their names, so a failed EXPECT_EQ prints a readable status
// instead of a bare integer.
std::string Name(kroStatus s) { return krohost::StatusName(s); }

// Converts hex text to raw octets, two digits per octet; a trailing odd digit is dropped, so "0A0"
// gives the single octet 0x0A. A pair that starts with a non-hex character makes std::stoi throw.
std::string Bytes(const char* hex) {
  std::string out;
  // hex[i + 1] is read only after hex[i] was found non-zero, so the scan never reads past the
  // terminator.
  for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  }
  return out;
}

// One decoded fixture, closed at the end of the test.
class Cert {
 public:
  // Loads the fixture, then opens and decodes it. Failures are recorded as non-fatal expectations,
  // so the object still exists afterwards and the test keeps running with whatever handle came
  // back. Tests of failing decodes pass the status they expect.
  explicit Cert(const std::string& fixture, kroStatus expectedDecode = KRO_OK)
      : bytes_(Fixture(fixture)) {
    kroStatus decode = 0;
    // bytes_ is initialized before the constructor body runs, so OpenDecoded reads the stored copy
    // that input() later returns.
    handle_ = OpenDecoded(bytes_, &decode);
    EXPECT_GT(handle_, 0) << fixture;
    EXPECT_EQ(Name(decode), Name(expectedDecode)) << fixture;
  }
  // Close runs whatever the decode answered, so every Cert gives its handle back when its scope
  // ends.
  ~Cert() { Module().Close(handle_); }

  int32_t h() const { return handle_; }
  const std::string& input() const { return bytes_; }

  // Within Cert this member hides the free hex helper Bytes. The output starts empty, and a test
  // that expects a failure status gets back whatever the slot left in it.
  std::string Bytes(size_t slot, kroStatus expected = KRO_OK) const {
    std::string out;
    EXPECT_EQ(Name(Module().Bytes(slot, handle_, &out)), Name(expected)) << "slot " << slot;
    return out;
  }
  // The output is pre-set to "stale" so that an empty result proves the slot reset it.
  // KeyUsageCodes relies on this for a KRO_E_NO_VALUE answer.
  std::string Twin(size_t slot, kroStatus expected = KRO_OK) const {
    std::string out = "stale";
    EXPECT_EQ(Name(Module().Twin(slot, handle_, &out)), Name(expected)) << "slot " << slot;
    return out;
  }
  // The status is compared as a raw value, not by name. The text is returned even when the call
  // failed.
  std::string Xml() const {
    std::string out;
    EXPECT_EQ(Module().Text(x509::kSlotGetXml, handle_, &out), KRO_OK);
    return out;
  }

 private:
  std::string bytes_;
  // Stays -1 only until the constructor stores the handle from OpenDecoded.
  int32_t handle_ = -1;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The <Ext> blocks of a document: OID and criticality, in document order.
std::vector<std::string> ExtensionLines(const std::string& xml) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = xml.find("<ExtOID val=\"", at)) != std::string::npos) {
    at += 13;
    const std::string oid = xml.substr(at, xml.find('"', at) - at);
    const size_t crit = xml.find("<Crit val=\"", at) + 11;
    out.push_back(oid + "/" + xml.substr(crit, 1));
  }
  return out;
}

// Both the byte slot and its Twin give the wrapper OID as dotted text rather than encoded octets.
TEST(CertModel, WrapperOidPrecedesTheCertificate) {
  const Cert cert("wrapped.der");
  EXPECT_EQ(cert.Bytes(x509::kSlotGetWrapperOid), "1.2.840.113549.1.7.1");
  EXPECT_EQ(cert.Twin(x509::kSlotGetWrapperOidStr), "1.2.840.113549.1.7.1");
  // The certificate is the inner SEQUENCE: after the outer header (4 bytes)
  // and the OID's 11 bytes.
  const std::string der = cert.Bytes(x509::kSlotGetDer);
  // substr(4 + 11) runs to the end of the input, so the certificate handed out is everything after
  // the wrapper header and OID.
  EXPECT_EQ(der, cert.input().substr(4 + 11));
  EXPECT_EQ(cert.Twin(x509::kSlotGetDerStr), der);
  EXPECT_TRUE(Contains(cert.Xml(), "<SerNumb val=\"12\"/>"));
}

// In a version 1 certificate the version field is absent. The byte slot refuses with
// KRO_E_INVALID_ARG, the Twin answers KRO_E_NO_VALUE, and the document still writes version 1.
TEST(CertModel, VersionOneDecodesWithOrWithoutExtensions) {
  for (const char* fixture : {"version1.der", "version1_with_extensions.der"}) {
    SCOPED_TRACE(fixture);
    const Cert cert(fixture);
    cert.Bytes(x509::kSlotGetVersion, KRO_E_INVALID_ARG);
    cert.Twin(x509::kSlotGetVersionStr, KRO_E_NO_VALUE);
    EXPECT_TRUE(Contains(cert.Xml(), "\n<Version val=\"1\"/>\n"));
    EXPECT_FALSE(cert.Bytes(x509::kSlotGetSpkiDer).empty());
  }
  const Cert withExtensions("version1_with_extensions.der");
  // Extensions are still read when the version says 1. The 22 octets are the same length as the
  // key identifier in LeafValues, where the value begins with 04 14.
  EXPECT_EQ(withExtensions.Bytes(x509::kSlotGetSubjectKeyId).size(), 22u);
  const Cert plain("version1.der");
  EXPECT_TRUE(Contains(plain.Xml(), "<SerNumb val=\"12\"/>\n<SerNumbHex val=\"0C\"/>"));
  // With no extensions, the document still closes with an empty Exts block just before the end
  // tag.
  EXPECT_TRUE(Contains(plain.Xml(), "\n<Exts>\n</Exts>\n</Certificate>\n"));
}

TEST(CertModel, DuplicateExtensionsKeepTheFirstWithItsFlag) {
  const Cert cert("duplicate_extensions.der");
  // The identifier handed out is the first copy's value, and its flag is the one the document
  // shows for 2.5.29.14.
  std::string ski = cert.Bytes(x509::kSlotGetSubjectKeyId);
  EXPECT_EQ(ski, Bytes("04140102030405060708090A0B0C0D0E0F1011121314"));
  // 2.5.29.14 critical (first copy), 2.5.29.15 BOOLEAN FALSE, 2.5.29.19 a
  // BOOLEAN without content, 2.5.29.37 critical; the Extension without OID
  // is skipped.
  EXPECT_EQ(ExtensionLines(cert.Xml()),
            (std::vector<std::string>{"2.5.29.14/1", "2.5.29.15/0", "2.5.29.19/0", "2.5.29.37/1"}));
  // Extended key usage whose value does not parse: KRO_OK, no purposes, and
  // the extension's flag.
  int32_t critical = 7;
  // critical and purposes are pre-set so the test sees that the call overwrote the flag and
  // emptied the list while still answering KRO_OK.
  std::vector<std::string> purposes{"stale"};
  EXPECT_EQ(Module().ExtKeyUsage(cert.h(), &critical, &purposes), KRO_OK);
  EXPECT_EQ(critical, 1);
  EXPECT_TRUE(purposes.empty());
  // 03 03 07 80 80: digitalSignature and decipherOnly.
  std::string bits;
  EXPECT_EQ(Module().Text(x509::kSlotGetKeyUsage, cert.h(), &bits), KRO_OK);
  // The text has one character per bit, positions 0 to 8. The first content octet after the
  // unused-bits count, 0x80, sets position 0, and the second, 0x80, sets position 8.
  EXPECT_EQ(bits, "100000001");
}

TEST(CertModel, UniqueIdentifiers) {
  const Cert both("unique_ids.der");
  // The expected values keep their leading 00 octet.
  EXPECT_EQ(both.Bytes(x509::kSlotGetIssuerUid), Bytes("00AABB"));
  EXPECT_EQ(both.Bytes(x509::kSlotGetSubjectUid), Bytes("00CC"));
  EXPECT_EQ(both.Twin(x509::kSlotGetIssuerUidStr), Bytes("00AABB"));
  // The key identifier is found only if the extensions block after both identifiers was parsed.
  EXPECT_EQ(both.Bytes(x509::kSlotGetSubjectKeyId).size(), 22u) << "[3] after the IDs";
  EXPECT_TRUE(Contains(both.Xml(), "<Version val=\"2\"/>"));

  // [2] before [1]: [2] is taken, [1] ends the optional part, [3] is ignored.
  const Cert reversed("unique_ids_reversed.der");
  EXPECT_EQ(reversed.Bytes(x509::kSlotGetSubjectUid), Bytes("00CC"));
  // The issuer identifier came after the subject's, so it is absent, and the two query styles
  // again answer with different statuses.
  reversed.Bytes(x509::kSlotGetIssuerUid, KRO_E_INVALID_ARG);
  reversed.Twin(x509::kSlotGetIssuerUidStr, KRO_E_NO_VALUE);
  // Extensions after the out-of-order identifiers are ignored, so the key identifier is absent
  // too.
  reversed.Bytes(x509::kSlotGetSubjectKeyId, KRO_E_INVALID_ARG);
}

TEST(CertModel, RefusedStructures) {
  struct Case {
    const char* name;
    std::string bytes;
    // Defaults to true, so only the truncated case has to say otherwise.
    bool parses = true;  // else the decode stops in the parser: no model at all
  };
  const std::string der = Fixture("full_v3.der");
  const Case cases[] = {
      {"indefinite length", Fixture("indefinite.der")},
      {"not a SEQUENCE", "\x31\x03\x02\x01\x05"},
      {"SEQUENCE without elements", std::string("\x30\x00", 2)},
      {"wrapper OID without certificate", Bytes("300506032A0304")},
      // SEQUENCE { SEQUENCE { INTEGER 1, four empty SEQUENCEs } }
      {"TBS with five elements", Bytes("300D300B0201013000300030003000")},
      // [0], serial, signature, issuer, validity, subject: no key.
      {"version wrapper and six elements, no key",
       Bytes("30193017A0030201020201013003060128300030041700170030"
             "00")},
      {"truncated certificate", der.substr(0, der.size() / 2), false},
  };
  // Each input is refused either by Open or, once opened, by Decode, always with
  // KRO_E_INVALID_ARG. Whether the document still renders depends on whether the parser finished.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t h = -1;
    const kroStatus open = Module().Open(c.bytes, &h);
    // Only inputs that Open accepted get a handle, so Close is called on this branch alone.
    if (open == KRO_OK) {
      EXPECT_EQ(Name(Module().Decode(h)), Name(KRO_E_INVALID_ARG));
      std::string xml;
      EXPECT_EQ(Name(Module().Text(x509::kSlotGetXml, h, &xml)),
                Name(c.parses ? KRO_OK : KRO_E_INVALID_ARG))
          << "partial models render";
      Module().Close(h);
    } else {
      EXPECT_EQ(Name(open), Name(KRO_E_INVALID_ARG));
    }
  }
}

TEST(CertModel, DecodingAgainGivesANewModel) {
  // The fixture's serial carries the wrong tag, so the decode fails after the version wrapper has
  // already been read.
  const Cert failed("serial_wrong_tag.der", KRO_E_INVALID_ARG);
  // A failed decode keeps what it set: the version wrapper came first.
  EXPECT_EQ(failed.Bytes(x509::kSlotGetVersion), Bytes("02"));
  // A second decode fails the same way and leaves the same version, so repeating a decode does not
  // pile up state.
  EXPECT_EQ(Name(Module().Decode(failed.h())), Name(KRO_E_INVALID_ARG));
  EXPECT_EQ(failed.Bytes(x509::kSlotGetVersion), Bytes("02"));

  const Cert good("full_v3.der");
  const std::string xml = good.Xml();
  // Decoding an already decoded handle rebuilds an identical model, which shows as an unchanged
  // document.
  EXPECT_EQ(Module().Decode(good.h()), KRO_OK);
  EXPECT_EQ(good.Xml(), xml);
}

TEST(CertModel, NoOuterSignature) {
  const Cert cert("no_signature.der");
  std::string oid = "stale";
  std::string signature = "stale";
  // Both outputs start as "stale", so the refusal is also seen to empty them.
  EXPECT_EQ(Name(Module().Signature(cert.h(), &oid, &signature)), Name(KRO_E_INVALID_ARG));
  EXPECT_TRUE(oid.empty());
  EXPECT_TRUE(signature.empty());
  const std::string xml = cert.Xml();
  // The outer algorithm and digest elements stay in the document with empty values. The inner
  // SigAlg element still shows the algorithm named inside the TBS.
  EXPECT_TRUE(Contains(xml, "\n<ExtSigAlg val=\"\"/>\n<ExtSigDigest val=\"\"/>\n<Exts>\n"));
  EXPECT_TRUE(Contains(xml, "<SigAlg val=\"1.2.840.113549.1.1.11\"/>"));
}

TEST(CertInput, PemDerAndTrailingBytesAreOneCertificate) {
  const Cert der("full_v3.der");
  const Cert pem("full_v3.pem");
  const Cert trailing("full_v3_trailing.der");
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
  // Equal Ids for the three inputs show that PEM armour and trailing octets after the certificate
  // do not change what is decoded.
  EXPECT_EQ(Module().Id(der.h(), &a), KRO_OK);
  EXPECT_EQ(Module().Id(pem.h(), &b), KRO_OK);
  EXPECT_EQ(Module().Id(trailing.h(), &c), KRO_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(pem.Bytes(x509::kSlotGetDer), der.input());
  EXPECT_EQ(trailing.Bytes(x509::kSlotGetDer), der.input());
  // The reference host decodes Base64 text itself; the module takes DER.
  EXPECT_EQ(krohost::CertificateInput(Fixture("full_v3.b64")), der.input());
  EXPECT_EQ(krohost::CertificateInput(der.input()), der.input());
}

TEST(CertQueries, SerialNumbers) {
  struct Case {
    const char* fixture;
    const char* content;
    const char* decimal;
  };
  // The decimal form reads the content as a signed integer: FF gives -1, while 00 FF gives 255.
  for (const Case& c :
       {Case{"serial_00ff.der", "00FF", "255"}, Case{"serial_minus_one.der", "FF", "-1"},
        Case{"full_v3.der", "0C", "12"}}) {
    SCOPED_TRACE(c.fixture);
    const Cert cert(c.fixture);
    const std::string content = Bytes(c.content);
    EXPECT_EQ(cert.Bytes(x509::kSlotGetSerial), content);
    EXPECT_EQ(cert.Bytes(x509::kSlotGetSerialDer),
              std::string("\x02", 1) + static_cast<char>(content.size()) + content);
    const std::string xml = cert.Xml();
    EXPECT_TRUE(Contains(xml, std::string("<SerNumb val=\"") + c.decimal +
                                  "\"/>\n<SerNumbHex val=\"" + c.content + "\"/>\n"));
  }
}

TEST(CertQueries, LeafValues) {
  const Cert cert("full_v3.der");
  EXPECT_EQ(cert.Bytes(x509::kSlotGetVersion), Bytes("02"));
  // Times come back as their raw text: the 13-character UTCTime for notBefore and the 15-character
  // GeneralizedTime for notAfter.
  EXPECT_EQ(cert.Bytes(x509::kSlotGetNotBefore), "250101000000Z");
  EXPECT_EQ(cert.Bytes(x509::kSlotGetNotAfter), "20351231235959Z");
  const std::string ski = cert.Bytes(x509::kSlotGetSubjectKeyId);
  EXPECT_EQ(ski.substr(0, 2), Bytes("0414"));
  EXPECT_EQ(ski.size(), 22u);

  std::string bits;
  EXPECT_EQ(Module().Text(x509::kSlotGetKeyUsage, cert.h(), &bits), KRO_OK);
  // A0 is 1010 0000, so positions 0 and 2 are set; the 05 unused bits leave three positions, so
  // the text is nine characters long.
  EXPECT_EQ(bits, "101000000");  // 03 02 05 A0
  EXPECT_EQ(cert.Twin(x509::kSlotGetKeyUsageStr), "101000000");

  // Subject alternative names: the first GeneralName only (an rfc822Name).
  std::vector<CertReader::Pair> san;
  EXPECT_EQ(Module().NameList(x509::kSlotGetSubjectAltName, cert.h(), &san), KRO_OK);
  ASSERT_EQ(san.size(), 1u);
  EXPECT_FALSE(san[0].hasType);
  EXPECT_EQ(san[0].value, "leaf@example.org");

  std::vector<std::string> urls;
  EXPECT_EQ(Module().Urls(x509::kSlotGetCrlUrls, cert.h(), &urls), KRO_OK);
  // The URLs come back in their order in the certificate, with "&" and "?" left as they are.
  EXPECT_EQ(urls, (std::vector<std::string>{"http://crl.example.org/a.crl",
                                            "ldap://crl.example.org/cn=a?x&y",
                                            "http://crl.example.org/b.crl"}));
  // OCSP URLs are the raw bytes, like the CRL URLs: "&", not "&amp;".
  EXPECT_EQ(Module().Urls(x509::kSlotGetOcspUrls, cert.h(), &urls), KRO_OK);
  EXPECT_EQ(urls, (std::vector<std::string>{"http://ocsp.example.org/?a=1&b=2"}));

  int32_t critical = 7;
  std::vector<std::string> purposes;
  EXPECT_EQ(Module().ExtKeyUsage(cert.h(), &critical, &purposes), KRO_OK);
  EXPECT_EQ(critical, 0);
  EXPECT_EQ(purposes, (std::vector<std::string>{"1.3.6.1.5.5.7.3.1", "1.3.6.1.5.5.7.3.2"}));

  int32_t isCA = 7;
  int32_t selfIssued = 7;
  EXPECT_EQ(Module().BasicConstraints(cert.h(), &isCA, &selfIssued), KRO_OK);
  EXPECT_EQ(isCA, 0);
  EXPECT_EQ(selfIssued, 0);

  std::string value;
  // The generic lookup returns the extension's encoded value, here 05 00, and answers
  // KRO_E_NO_VALUE for an OID the certificate lacks.
  EXPECT_EQ(Module().Extension(cert.h(), "1.2.3.4", &value), KRO_OK);
  EXPECT_EQ(value, Bytes("0500"));
  EXPECT_EQ(Name(Module().Extension(cert.h(), "9.9.9", &value)), Name(KRO_E_NO_VALUE));
  EXPECT_EQ(cert.Bytes(x509::kSlotGetValidityModel), "1.3.6.1.4.1.8301.3.5.1");
  cert.Bytes(x509::kSlotGetCrlDpName, KRO_E_INVALID_ARG);

  std::vector<std::string> key;
  EXPECT_EQ(Module().PublicKey(cert.h(), &key), KRO_OK);
  // The three items are the encoded key info, its length in bits as decimal text, and a third item
  // that is empty for this key.
  ASSERT_EQ(key.size(), 3u);
  EXPECT_EQ(key[0], cert.Bytes(x509::kSlotGetSpkiDer));
  EXPECT_EQ(key[1], "2048");
  EXPECT_TRUE(key[2].empty());

  std::string oid;
  std::string signature;
  EXPECT_EQ(Module().Signature(cert.h(), &oid, &signature), KRO_OK);
  EXPECT_EQ(oid, "1.2.840.113549.1.1.11");
  // 257 is one unused-bits octet plus 256 octets, which is 2048 bits divided by 8.
  ASSERT_EQ(signature.size(), 257u);
  EXPECT_EQ(signature[0], '\0') << "the unused-bits octet comes first";
}

TEST(CertQueries, CertificationAuthority) {
  const Cert cert("ca_self_issued.der");
  int32_t isCA = 0;
  int32_t selfIssued = 0;
  EXPECT_EQ(Module().BasicConstraints(cert.h(), &isCA, &selfIssued), KRO_OK);
  EXPECT_EQ(isCA, 1);
  EXPECT_EQ(selfIssued, 1) << "issuer and subject differ only in C";
  std::string bits;
  EXPECT_EQ(Module().Text(x509::kSlotGetKeyUsage, cert.h(), &bits), KRO_OK);
  // Positions 0, 5 and 6 are set.
  EXPECT_EQ(bits, "100001100");
  // The CRL issuer of the first distribution point is the issuer's name.
  EXPECT_EQ(cert.Bytes(x509::kSlotGetCrlDpName), cert.Bytes(x509::kSlotGetIssuerDer));
  EXPECT_EQ(cert.Twin(x509::kSlotGetCrlDpNameStr), cert.Bytes(x509::kSlotGetIssuerDer));
  // Neither point has a URI.
  std::vector<std::string> urls;
  // A missing URL is reported with different statuses: KRO_E_INVALID_ARG for the CRL points and
  // KRO_E_NO_VALUE for OCSP.
  EXPECT_EQ(Name(Module().Urls(x509::kSlotGetCrlUrls, cert.h(), &urls)), Name(KRO_E_INVALID_ARG));
  EXPECT_EQ(Name(Module().Urls(x509::kSlotGetOcspUrls, cert.h(), &urls)), Name(KRO_E_NO_VALUE));
}

TEST(CertQueries, KeyUsageCodes) {
  const Cert shortValue("key_usage_short.der");
  std::string bits = "stale";
  // A key usage value too short to read answers KRO_E_DECODE and empties the text, as does its
  // Twin.
  EXPECT_EQ(Name(Module().Text(x509::kSlotGetKeyUsage, shortValue.h(), &bits)), Name(KRO_E_DECODE));
  EXPECT_TRUE(bits.empty());
  shortValue.Twin(x509::kSlotGetKeyUsageStr, KRO_E_DECODE);

  const Cert none("no_extensions_v3.der");
  // With no key usage extension at all, Text answers KRO_E_INVALID_ARG while the Twin answers
  // KRO_E_NO_VALUE with an empty output.
  EXPECT_EQ(Name(Module().Text(x509::kSlotGetKeyUsage, none.h(), &bits)), Name(KRO_E_INVALID_ARG));
  EXPECT_TRUE(none.Twin(x509::kSlotGetKeyUsageStr, KRO_E_NO_VALUE).empty());
}

TEST(CertQueries, NamesHandOutRawValues) {
  const Cert cert("string_names.der");
  std::vector<CertReader::Pair> subject;
  EXPECT_EQ(Module().NameList(x509::kSlotGetSubjectAttrs, cert.h(), &subject), KRO_OK);
  // Seven pairs come from six RDNs, because one RDN holds two attributes.
  ASSERT_EQ(subject.size(), 7u) << "the multi-valued RDN gives two pairs";
  EXPECT_EQ(subject[1].type, "2.5.4.10");
  // A BMPString is handed out as its UTF-8 text, as the document shows it.
  EXPECT_EQ(subject[1].value, "Gr\xC3\xBCne \xC3\x84pfel GmbH");
  EXPECT_EQ(subject[2].value, "Tu\xC4\x9Fra & \xC3\x9Cnal <team>");
  EXPECT_EQ(subject[3].type, "2.5.4.3");
  EXPECT_EQ(subject[4].type, "2.5.4.5");
  const std::string xml = cert.Xml();
  EXPECT_TRUE(Contains(xml, ">Gr\xC3\xBCne \xC3\x84pfel GmbH</OID>"));
  // The list hands out the raw "&" and "<", while the document escapes them to &amp;, &lt; and
  // &gt;.
  EXPECT_TRUE(Contains(xml, ">Tu\xC4\x9Fra &amp; \xC3\x9Cnal &lt;team&gt;</OID>"));
}

// Certificate fields are attacker-controlled: none of them reaches the
// document unescaped.
TEST(CertXml, HostileFieldsAreEscaped) {
  // The document has no raw markup from the fields and no zero octet. Quotes inside attribute
  // values become &quot;. The Twin returns the same text.
  const Cert cert("hostile_fields.der");
  const std::string xml = cert.Xml();
  EXPECT_FALSE(Contains(xml, "<x>"));
  EXPECT_FALSE(Contains(xml, "<Evil"));
  EXPECT_TRUE(Contains(xml, "<Validity notBefore=\"&quot;/&gt;&lt;x&gt;&amp;"));
  EXPECT_TRUE(Contains(xml, "<SigAlg val=\"&lt;Evil attr=&quot;1&quot;&gt;\"/>"));
  EXPECT_EQ(xml.find('\0'), std::string::npos);
  EXPECT_EQ(cert.Twin(x509::kSlotGetXmlStr), xml);
}

TEST(CertXml, Frame) {
  const Cert cert("full_v3.der");
  const std::string xml = cert.Xml();
  // rfind(..., 0) == 0 checks that the document starts with this text, including its leading
  // newline.
  EXPECT_EQ(xml.rfind("\n<Certificate>\n<Version val=\"3\"/>\n<SerNumb val=\"12\"/>\n", 0), 0u);
  EXPECT_TRUE(Contains(xml, "\n<SigAlg val=\"1.2.840.113549.1.1.11\"/>\n<Issuer>\n<DName>\n"));
  EXPECT_TRUE(Contains(xml,
                       "\n</Issuer>\n<Validity notBefore=\"250101000000Z\" "
                       "notAfter=\"20351231235959Z\"/>\n<Subject>\n<DName>\n"));
  EXPECT_TRUE(Contains(xml, "\n</Subject>\n<SubjPubKeyInfo>\n"));
  EXPECT_TRUE(Contains(xml,
                       "\n</SubjPubKeyInfo>\n<ExtSigAlg val=\"1.2.840.113549.1.1.11\"/>\n"
                       "<ExtSigDigest val=\"00"));
  EXPECT_TRUE(xml.ends_with("\n</Ext>\n</Exts>\n</Certificate>\n"));
  EXPECT_EQ(xml.find('\r'), std::string::npos);
  // Extensions in byte order of their dotted OIDs.
  std::vector<std::string> oids;
  // Keeps the OID part of each "oid/flag" line for the ordering check.
  for (const std::string& line : ExtensionLines(xml))
    oids.push_back(line.substr(0, line.find('/')));
  EXPECT_TRUE(std::is_sorted(oids.begin(), oids.end()));
  EXPECT_EQ(oids.front(), "1.2.3.4");
  EXPECT_EQ(oids.back(), "2.5.29.9") << "2.5.29.9 after 2.5.29.54";
  EXPECT_EQ(cert.Twin(x509::kSlotGetXmlStr), xml);
}

TEST(CertXml, PublicKeys) {
  struct Case {
    const char* fixture;
    const char* expect;  // a line the document holds
  };
  // Each fixture's document must hold the listed line, and PublicKey may answer either KRO_OK or
  // KRO_E_NO_VALUE for any of these keys.
  for (const Case& c :
       {Case{"ec_named.der", "<Item key=\"Lng\" val=\"256\"/>"},
        Case{"ec_explicit.der", "<Item key=\"Lng\" val=\"256\"/>"},
        Case{"ec_unknown_curve.der", "<Item key=\"OID\" val=\"1.3.6.1.4.1.99999.7\"/>"},
        Case{"ec_null_params.der", "<Item key=\"Cofactor\" val=\"\"/>"},
        Case{"ed25519_key.der", "<Alg val=\"1.3.101.112\"/>"},
        Case{"short_key.der", "<Alg val=\"1.3.101.112\"/>"}}) {
    SCOPED_TRACE(c.fixture);
    const Cert cert(c.fixture);
    EXPECT_TRUE(Contains(cert.Xml(), c.expect)) << cert.Xml();
    std::vector<std::string> key;
    const kroStatus status = Module().PublicKey(cert.h(), &key);
    EXPECT_TRUE(status == KRO_OK || status == KRO_E_NO_VALUE) << Name(status);
  }
  // Only the named-curve key is checked for a full answer: three items, with 256 as the length.
  const Cert named("ec_named.der");
  std::vector<std::string> key;
  EXPECT_EQ(Module().PublicKey(named.h(), &key), KRO_OK);
  ASSERT_EQ(key.size(), 3u);
  EXPECT_EQ(key[1], "256");
}

}  // namespace
}  // namespace x509test
