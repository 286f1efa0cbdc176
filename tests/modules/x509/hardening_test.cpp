// Hostile certificates (tests/data/x509, made by gen_fixtures.py) and oversized
// input: what the decoder answers to each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/modules/x509/facet_support.h"

namespace x509test {
namespace {

using krohost::CertReader;

std::string Name(kroStatus s) { return krohost::StatusName(s); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One decoded fixture, closed at the end of the test.
class Decoded {
 public:
  explicit Decoded(const std::string& fixture) {
    kroStatus decode = 0;
    handle_ = OpenDecoded(Fixture(fixture), &decode);
    EXPECT_GT(handle_, 0) << fixture;
    EXPECT_EQ(Name(decode), "KRO_OK") << fixture;
  }
  ~Decoded() { Module().Close(handle_); }
  int32_t h() const { return handle_; }
  std::string Xml() const {
    std::string out;
    EXPECT_EQ(Name(Module().Text(x509::kSlotGetXml, handle_, &out)), "KRO_OK");
    return out;
  }

 private:
  int32_t handle_ = -1;
};

// A UTF8String holding dotted text is no key purpose and no accessMethod.
TEST(Hardening, OnlyObjectIdentifiersArePurposesAndAccessMethods) {
  const Decoded cert("strings_as_oids.der");
  int32_t critical = -1;
  std::vector<std::string> purposes;
  EXPECT_EQ(Name(Module().ExtKeyUsage(cert.h(), &critical, &purposes)), "KRO_OK");
  EXPECT_EQ(purposes, std::vector<std::string>{"1.3.6.1.5.5.7.3.2"});

  std::vector<std::string> urls;
  EXPECT_EQ(Name(Module().Urls(x509::kSlotGetOcspUrls, cert.h(), &urls)), "KRO_OK");
  EXPECT_EQ(urls, std::vector<std::string>{"http://ocsp.example.org/"});

  const std::string xml = cert.Xml();
  EXPECT_TRUE(Contains(xml, "<ExtKeyUsage>\n<OID val=\"1.3.6.1.5.5.7.3.2\"/>\n</ExtKeyUsage>\n"));
  EXPECT_FALSE(Contains(xml, "1.3.6.1.5.5.7.3.1"));
  EXPECT_FALSE(Contains(xml, "val=\"1.3.6.1.5.5.7.48.5\""));
  EXPECT_TRUE(Contains(xml, "<Descr>\n<OID val=\"\"/>\n"));
}

// "www.bank.com\0.evil.com" would read as www.bank.com through a C string.
TEST(Hardening, ZeroOctetInsideANameFailsTheList) {
  struct Case {
    const char* fixture;
    size_t slot;
  };
  const Case cases[] = {
      {"null_prefix_cn.der", x509::kSlotGetSubjectAttrs},
      {"null_prefix_dns.der", x509::kSlotGetSubjectAltName},
  };
  for (const Case& c : cases) {
    const Decoded cert(c.fixture);
    std::vector<CertReader::Pair> pairs;
    EXPECT_EQ(Name(Module().NameList(c.slot, cert.h(), &pairs)), "KRO_E_DECODE") << c.fixture;
    EXPECT_TRUE(pairs.empty()) << c.fixture;
    // The issuer and the document are not affected.
    EXPECT_EQ(Name(Module().NameList(x509::kSlotGetIssuerAttrs, cert.h(), &pairs)), "KRO_OK");
    EXPECT_FALSE(cert.Xml().empty());
  }
}

// Only text values fail on a zero octet: a BIT STRING attribute (content
// 00 01 02 03) and an iPAddress holding 00 are raw octets and are listed; the
// C copy reads up to its first zero octet.
TEST(Hardening, RawValuesWithZeroOctetsAreListed) {
  const Decoded bits("bitstring_dn.der");
  std::vector<CertReader::Pair> pairs;
  ASSERT_EQ(Name(Module().NameList(x509::kSlotGetSubjectAttrs, bits.h(), &pairs)), "KRO_OK");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].type, "2.5.4.45");
  EXPECT_TRUE(pairs[0].hasValue);
  EXPECT_EQ(pairs[0].value, "");
  EXPECT_EQ(pairs[1].type, "2.5.4.3");
  EXPECT_EQ(pairs[1].value, "Bit String Leaf");
  ASSERT_EQ(Name(Module().NameList(x509::kSlotGetIssuerAttrs, bits.h(), &pairs)), "KRO_OK");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[1].type, "2.5.4.45");
  EXPECT_EQ(pairs[2].value, "Korvalis Test CA");

  const Decoded ip("san_ip_first.der");
  ASSERT_EQ(Name(Module().NameList(x509::kSlotGetSubjectAltName, ip.h(), &pairs)), "KRO_OK");
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_FALSE(pairs[0].hasType);
  EXPECT_TRUE(pairs[0].hasValue);
  EXPECT_EQ(pairs[0].value, "\xC0\xA8");  // 192.168 then the 00 octet
  EXPECT_TRUE(Contains(ip.Xml(), "<Name val=\"C0A80001\"/>"));
}

TEST(Hardening, WideStringsAreHandedOutAsUtf8) {
  const Decoded cert("bmp_names.der");
  std::vector<CertReader::Pair> subject;
  ASSERT_EQ(Name(Module().NameList(x509::kSlotGetSubjectAttrs, cert.h(), &subject)), "KRO_OK");
  ASSERT_EQ(subject.size(), 2u);
  EXPECT_EQ(subject[0].value, "Gr\xC3\xBCne \xF0\x9F\x98\x80");  // a surrogate pair
  EXPECT_EQ(subject[1].value, "Stra\xC3\x9F" "e");               // UniversalString
}

// INTEGERs too long for a cheap decimal conversion are shown as hex.
TEST(Hardening, LongQcIntegersAreHex) {
  const Decoded cert("qc_long_integers.der");
  const std::string xml = cert.Xml();
  std::string amount;
  for (int i = 0; i < 100; ++i) amount += "01";
  EXPECT_TRUE(Contains(xml, "<Item key=\"Amount\" val=\"" + amount + "\"/>"));
  std::string period = "7F";
  for (int i = 0; i < 4095; ++i) period += "EE";
  EXPECT_TRUE(Contains(xml, "<Item key=\"Period\" val=\"" + period + "\"/>"));
  // 64 octets still convert (the value as Python's int.from_bytes gives it).
  EXPECT_TRUE(Contains(xml, "<Item key=\"Period\" val=\"5257963894095136117480009803217978873521319929644075834401396644596770207871"
                            "9792065889703130066287951725615130143082552367662285537045372338955486298369\"/>"));
}

// A complete RSAPublicKey counts by its modulus even with octets after it; a
// truncated one stays raw octets at 8 bits each.
TEST(Hardening, PublicKeyLengthOfTrailingAndTruncatedKeys) {
  struct Case {
    const char* fixture;
    const char* bits;
  };
  const Case cases[] = {
      {"rsa_key_trailing.der", "2048"},
      {"rsa_key_truncated.der", "800"},
  };
  for (const Case& c : cases) {
    const Decoded cert(c.fixture);
    std::vector<std::string> items;
    ASSERT_EQ(Name(Module().PublicKey(cert.h(), &items)), "KRO_OK") << c.fixture;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], c.bits) << c.fixture;
  }
}

// Input above 1 MiB is refused before it is loaded; up to it is taken.
TEST(Hardening, OpenRefusesInputAboveTheCap) {
  const std::string cert = Fixture("full_v3.der");
  std::string atCap = cert;
  atCap.resize(size_t{1} << 20, '\0');
  int32_t handle = 0;
  ASSERT_EQ(Name(Module().Open(atCap, &handle)), "KRO_OK");
  EXPECT_EQ(Name(Module().Decode(handle)), "KRO_OK");
  Module().Close(handle);

  std::string above = atCap;
  above.push_back('\0');
  handle = 0;
  EXPECT_EQ(Name(Module().Open(above, &handle)), "KRO_E_INVALID_ARG");
  EXPECT_EQ(handle, -1);
}

}  // namespace
}  // namespace x509test
