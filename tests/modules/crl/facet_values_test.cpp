// Values of the CRL table on fixtures and crafted lists: fields, the
// revocation answer, the entry window and the <CRL> text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/name_match.h"
#include "kernel/export/byte_string.h"
#include "tests/modules/crl/crl_der_builder.h"
#include "tests/modules/crl/crl_test_support.h"

namespace crltest {
namespace {

// The host-side key built from the handle's issuer DER, the text a serial check must be asked
// under. The read status is ignored.
std::string IssuerText(int32_t handle) {
  std::string der;
  Module().Bytes(crl::kSlotGetIssuerDer, handle, &der);
  return krohost::IssuerMatchText(der);
}

// Each block starts 12 characters after the newline-framed <CRLEntry> tag and ends at its closing
// tag. Its text is the entry's inner lines.
std::vector<std::string> Entries(const std::string& xml) {
  std::vector<std::string> out;
  for (size_t at = xml.find("\n<CRLEntry>\n"); at != std::string::npos;
       at = xml.find("\n<CRLEntry>\n", at + 1)) {
    const size_t end = xml.find("</CRLEntry>\n", at);
    out.push_back(xml.substr(at + 12, end - at - 12));
  }
  return out;
}

// A null reason writes no reason line. An empty reason writes val="", which is what an unnamed
// reason code produces.
std::string Entry(const std::string& decimal, const std::string& hex, const std::string& time,
                  const char* reason = nullptr) {
  std::string out = "<SerNumb val=\"" + decimal + "\"/>\n<SerNumbHex val=\"" + hex +
                    "\"/>\n<ExpTime val=\"" + time + "\"/>\n";
  if (reason != nullptr) out += std::string("<Reason val=\"") + reason + "\"/>\n";
  return out;
}

// thisUpdate has three forms: the time text from the byte slot and the twin slot, and the whole
// UTCTime TLV (17 0D plus text). The number slot returns the complete INTEGER TLV 02 01 1A.
TEST(CrlFieldsTest, FullFixture) {
  const Handle h(Fixture("full.der"));
  ASSERT_EQ(h.Decode(), KRO_OK);
  const auto& m = Module();
  std::string value;
  EXPECT_EQ(m.Bytes(crl::kSlotGetThisUpdate, h.get(), &value), KRO_OK);
  EXPECT_EQ(value, "231231235959Z");
  EXPECT_EQ(m.Twin(crl::kSlotGetThisUpdateStr, h.get(), &value), KRO_OK);
  EXPECT_EQ(value, "231231235959Z");
  EXPECT_EQ(m.Twin(crl::kSlotGetThisUpdateDer, h.get(), &value), KRO_OK);
  EXPECT_EQ(value, std::string("\x17\x0D") + "231231235959Z");
  EXPECT_EQ(m.Bytes(crl::kSlotGetNextUpdate, h.get(), &value), KRO_OK);
  EXPECT_EQ(value, "240131235959Z");
  EXPECT_EQ(m.Twin(crl::kSlotGetNumber, h.get(), &value), KRO_OK);
  EXPECT_EQ(value, std::string("\x02\x01\x1A", 3));

  std::string oid, signature;
  bool spareEmpty = false;
  EXPECT_EQ(m.Signature(h.get(), &oid, &signature, &spareEmpty), KRO_OK);
  EXPECT_EQ(oid, "1.2.840.113549.1.1.11");
  EXPECT_TRUE(spareEmpty);
  ASSERT_EQ(signature.size(), 257u);  // unused-bits octet and 2048 bits
  EXPECT_EQ(signature[0], '\0');

  // Three items: the issuer DER, the CRL number TLV, and an indicator that is empty for this list
  // and "1" for the delta fixture.
  std::vector<std::string> info;
  EXPECT_EQ(m.NumberInfo(h.get(), &info), KRO_OK);
  ASSERT_EQ(info.size(), 3u);
  std::string issuer;
  m.Bytes(crl::kSlotGetIssuerDer, h.get(), &issuer);
  EXPECT_EQ(info[0], issuer);
  EXPECT_EQ(info[1], std::string("\x02\x01\x1A", 3));
  EXPECT_EQ(info[2], "");

  std::vector<std::pair<std::string, std::string>> names;
  EXPECT_EQ(m.IssuerList(h.get(), &names), KRO_OK);
  // The list form keeps the CN's quotes unescaped, while the XML header shows them as &quot;.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3], std::make_pair(std::string("2.5.4.3"), std::string("Test \"CA\" 1")));

  // An extension is answered by its extnValue content, here 05 00. An extension the list does not
  // hold is refused as an argument.
  EXPECT_EQ(m.Extension(h.get(), "1.2.3", &value), KRO_OK);
  EXPECT_EQ(value, std::string("\x05\x00", 2));
  EXPECT_EQ(m.Extension(h.get(), "2.5.29.27", &value), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Bytes(crl::kSlotGetAuthorityKeyId, h.get(), &value), KRO_OK);
  EXPECT_EQ(value.size(), 20u);
}

// NumberInfo's third item "1" marks a delta list. Without nextUpdate, both its forms are refused,
// and no NextTime line appears. A list without a CRL number answers KRO_E_NO_VALUE.
TEST(CrlFieldsTest, DeltaWithoutNextUpdateAndIdentity) {
  const Handle delta(Fixture("delta.der"));
  ASSERT_EQ(delta.Decode(), KRO_OK);
  std::vector<std::string> info;
  EXPECT_EQ(Module().NumberInfo(delta.get(), &info), KRO_OK);
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[1], std::string("\x02\x01\x06", 3));
  EXPECT_EQ(info[2], "1");

  const Handle odd(Fixture("odd_serials.der"));
  ASSERT_EQ(odd.Decode(), KRO_OK);
  std::string value;
  EXPECT_EQ(Module().Bytes(crl::kSlotGetNextUpdate, odd.get(), &value), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Twin(crl::kSlotGetNextUpdateStr, odd.get(), &value), KRO_E_INVALID_ARG);
  EXPECT_EQ(odd.Window(0, 0).find("<NextTime"), std::string::npos);
  EXPECT_EQ(Module().Twin(crl::kSlotGetNumber, odd.get(), &value), KRO_E_NO_VALUE);

  // The same bytes under two handles: one identity.
  const Handle again(Fixture("delta.der"));
  ASSERT_EQ(again.Decode(), KRO_OK);
  uint32_t a = 0, b = 0;
  EXPECT_EQ(Module().Identity(delta.get(), &a), KRO_OK);
  EXPECT_EQ(Module().Identity(again.get(), &b), KRO_OK);
  // The identity depends on the bytes alone, so two handles of one fixture agree, and it is never
  // 0 here.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, 0u);
}

// A GeneralizedTime nextUpdate is treated as absent, while a GeneralizedTime thisUpdate fails the
// whole decode.
TEST(CrlFieldsTest, GeneralizedNextUpdateIsDropped) {
  const Handle h(Fixture("gentime_next.der"));
  ASSERT_EQ(h.Decode(), KRO_OK);
  std::string value;
  EXPECT_EQ(Module().Bytes(crl::kSlotGetNextUpdate, h.get(), &value), KRO_E_INVALID_ARG);
  EXPECT_EQ(h.Window(0, 0).find("<NextTime"), std::string::npos);
  const Handle bad(Fixture("gentime_this.der"));
  EXPECT_EQ(bad.Decode(), KRO_E_DECODE);
}

// The host looks serials up under a text it takes from the issuer Name; the
// module keys the entries by its own. On every issuer that reads as a Name
// the two are one text; an issuer of another shape is not asked.
TEST(CrlIssuerTextTest, LastCnOuAndOJoined) {
  // The text joins the last CN, the last OU and the last O in that order, whatever their position,
  // with escaping. For example, O=C, CN=A, OU=B gives "ABC", and an empty CN beside O "Org" gives
  // "Org".
  struct Case {
    const char* name;
    std::string issuer;
    const char* text;  // nullptr: whatever the module keys by
    bool isName = true;
  };
  auto attr = [](const char* oid, const std::string& value, uint8_t tag = 0x0C) {
    return Tlv(0x30, Oid(oid) + Tlv(tag, value));
  };
  auto rdn = [&](const char* oid, const std::string& value, uint8_t tag = 0x0C) {
    return Tlv(0x31, attr(oid, value, tag));
  };
  // An OID and a value with no SEQUENCE around them, used to build the shapes that are not a Name.
  const std::string bareCn = Oid("2.5.4.3") + Tlv(0x0C, "Beta");
  const Case cases[] = {
      {"CN OU O in any order", Tlv(0x30, rdn("2.5.4.10", "C") + rdn("2.5.4.3", "A") +
                                             rdn("2.5.4.11", "B")),
       "ABC"},
      {"last CN counts", Tlv(0x30, rdn("2.5.4.3", "X") + rdn("2.5.4.3", "Y")), "Y"},
      {"several CNs in one RDN",
       Tlv(0x30, Tlv(0x31, attr("2.5.4.3", "X") + attr("2.5.4.3", "Y")) + rdn("2.5.4.6", "DE")),
       "Y"},
      {"OU and O in one RDN", Tlv(0x30, Tlv(0x31, attr("2.5.4.11", "U") + attr("2.5.4.10", "O"))),
       "UO"},
      {"multi-valued RDN out of DER order",
       Tlv(0x30, Tlv(0x31, attr("2.5.4.10", "O") + attr("2.5.4.3", "C"))), "CO"},
      {"none of the three", Tlv(0x30, rdn("2.5.4.6", "DE")), ""},
      {"empty Name", Tlv(0x30, ""), ""},
      {"empty values", Tlv(0x30, rdn("2.5.4.10", "") + rdn("2.5.4.3", "")), ""},
      {"empty CN beside an O", Tlv(0x30, rdn("2.5.4.10", "Org") + rdn("2.5.4.3", "")), "Org"},
      {"escaped", Tlv(0x30, rdn("2.5.4.3", "a<b")), "a&lt;b"},
      {"ampersand and quotes", Tlv(0x30, rdn("2.5.4.3", "R&D \"1\" <x>")), nullptr},
      {"BMPString", Tlv(0x30, rdn("2.5.4.3", std::string("\0B\0\xE4\0&", 6), 0x1E)), nullptr},
      {"UniversalString",
       Tlv(0x30, rdn("2.5.4.3", std::string("\0\0\0Z\0\0\0\xFC", 8), 0x1C)), nullptr},
      {"TeletexString", Tlv(0x30, rdn("2.5.4.3", "T\xE4st", 0x14)), nullptr},
      {"PrintableString with a character it does not allow",
       Tlv(0x30, rdn("2.5.4.3", "a*b@c", 0x13)), nullptr},
      {"UTF8String with umlauts", Tlv(0x30, rdn("2.5.4.3", "B\xC3\xA4" "cker")), nullptr},
      {"value of another type", Tlv(0x30, rdn("2.5.4.3", std::string("\x01\x02", 2), 0x04)),
       nullptr},
      // Shapes that are no Name: the module may key them by a text the
      // host's walk does not find.
      {"type must be an OID",
       Tlv(0x30,
           Tlv(0x31, Tlv(0x30, Tlv(0x0C, "2.5.4.3") + Tlv(0x0C, "Z"))) + rdn("2.5.4.10", "O")),
       "O", false},
      {"RDN without its SEQUENCE",
       Tlv(0x30, rdn("2.5.4.3", "Alpha CA") + Tlv(0x31, bareCn)), nullptr, false},
      {"attribute without its SET", Tlv(0x30, rdn("2.5.4.3", "Alpha CA") + attr("2.5.4.3", "Beta")),
       nullptr, false},
      {"SET in a SET", Tlv(0x30, Tlv(0x31, rdn("2.5.4.3", "Beta"))), nullptr, false},
      {"SEQUENCE in the attribute", Tlv(0x30, Tlv(0x31, Tlv(0x30, attr("2.5.4.3", "Beta")))),
       nullptr, false},
      {"empty SET before a bare one", Tlv(0x30, Tlv(0x31, "") + Tlv(0x31, bareCn)), nullptr,
       false},
  };
  for (const Case& c : cases) {
    CrlSpec spec;
    spec.issuer = c.issuer;
    spec.revoked = {{"\x05"}};
    const Handle h(BuildCrl(spec));
    ASSERT_EQ(h.Decode(), KRO_OK) << c.name;
    std::string der;
    ASSERT_EQ(Module().Bytes(crl::kSlotGetIssuerDer, h.get(), &der), KRO_OK) << c.name;
    // The host's own judgement of whether the DER is a Name must match the case's flag.
    EXPECT_EQ(krohost::IsNameEncoding(der), c.isName) << c.name;
    std::vector<std::string> answer;
    // For non-Name shapes, only a known module key is tried: "type must be an OID" is found under
    // "O". The nullptr cases are not queried.
    if (!c.isName) {
      if (c.text != nullptr) {
        EXPECT_EQ(Module().CheckSerial(h.get(), c.text, "\x05", &answer), KRO_OK) << c.name;
      }
      continue;
    }
    const std::string text = IssuerText(h.get());
    // A nullptr text only requires the host's text to find serial 05.
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text) << c.name;
    }
    EXPECT_EQ(Module().CheckSerial(h.get(), text, "\x05", &answer), KRO_OK) << c.name;
    // One byte off is another issuer: the serial is not on its list.
    EXPECT_EQ(Module().CheckSerial(h.get(), text + "x", "\x05", &answer), KRO_E_NO_VALUE)
        << c.name;
  }
}

// An issuer holding an x500UniqueIdentifier (a BIT STRING, content 00 01 02)
// lists every pair; a UTF8String holding a zero octet fails the list.
TEST(CrlIssuerListTest, ZeroOctetFailsOnlyTextValues) {
  // Takes a ready-made value TLV, so a BIT STRING or a malformed string can be placed as the
  // value.
  auto rdn = [](const char* oid, const std::string& value) {
    return Tlv(0x31, Tlv(0x30, Oid(oid) + value));
  };
  const struct {
    const char* name;
    std::string value;
    kroStatus status;
    size_t pairs;
  } cases[] = {
      {"BIT STRING", Tlv(0x03, std::string("\0\x01\x02", 3)), KRO_OK, 2},
      {"UTF8String", Tlv(0x0C, std::string("a\0b", 3)), KRO_E_DECODE, 0},
  };
  for (const auto& c : cases) {
    CrlSpec spec;
    spec.issuer = Tlv(0x30, rdn("2.5.4.45", c.value) + rdn("2.5.4.3", Tlv(0x0C, "Test CA")));
    const Handle h(BuildCrl(spec));
    ASSERT_EQ(h.Decode(), KRO_OK) << c.name;
    std::vector<std::pair<std::string, std::string>> names;
    EXPECT_EQ(Module().IssuerList(h.get(), &names), c.status) << c.name;
    ASSERT_EQ(names.size(), c.pairs) << c.name;
    // A failed list hands out no pairs at all, not the pairs before the failure.
    if (c.pairs == 0) continue;
    EXPECT_EQ(names[0].first, "2.5.4.45");
    EXPECT_EQ(names[1], std::make_pair(std::string("2.5.4.3"), std::string("Test CA")));
  }
}

// The answer has six items: issuer text, serial hex, an empty item, serial hex again, the
// revocation time and the reason name. 01 01 is keyCompromise, and a serial not on the list gives
// KRO_E_NO_VALUE with the answer emptied.
TEST(CrlCheckSerialTest, AnswersWithTimeAndReason) {
  const Handle h(Fixture("full.der"));
  ASSERT_EQ(h.Decode(), KRO_OK);
  const std::string issuer = IssuerText(h.get());
  std::vector<std::string> answer;
  ASSERT_EQ(Module().CheckSerial(h.get(), issuer, "\x06", &answer), KRO_OK);
  const std::vector<std::string> expected = {issuer, "06", "", "06", "230101100000Z",
                                             "superseded"};
  EXPECT_EQ(answer, expected);
  ASSERT_EQ(Module().CheckSerial(h.get(), issuer, std::string("\x01\x01", 2), &answer), KRO_OK);
  EXPECT_EQ(answer[5], "keyCompromise");
  EXPECT_EQ(Module().CheckSerial(h.get(), issuer, "\x08", &answer), KRO_E_NO_VALUE);
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(Module().CheckSerial(h.get(), issuer, std::string("\x00\x06", 2), &answer),
            KRO_OK);  // a redundant leading 00 is the same key
}

// first and last are inclusive positions. Both at 0xFFFFFFFF gives the header alone with total -1.
// first above last, or a start past the end, gives no entries but the real total of 16.
TEST(CrlWindowTest, PositionsAndTotals) {
  const Handle h(Fixture("full.der"));
  ASSERT_EQ(h.Decode(), KRO_OK);
  struct Case {
    const char* name;
    uint32_t first, last;
    std::vector<std::string> entries;
    const char* total;
  };
  const std::string batch = "230101100000Z";
  // Serial 128 is written 0080, because a leading 00 keeps the high bit from reading as a sign.
  // Entries 0A and 0080 have no reason line.
  const Case cases[] = {
      {"all -1", 0xFFFFFFFFu, 0xFFFFFFFFu, {}, "-1"},
      {"first only", 0, 0, {Entry("5", "05", batch, "superseded")}, "16"},
      {"inside a range", 1, 1, {Entry("6", "06", batch, "superseded")}, "16"},
      {"across ranges", 2, 4,
       {Entry("7", "07", batch, "superseded"), Entry("10", "0A", "231130080000Z"),
        Entry("128", "0080", "231130080100Z")},
       "16"},
      {"first above last", 5, 4, {}, "16"},
      {"past the end", 16, 0xFFFFFFFEu, {}, "16"},
      {"the last one", 15, 15,
       {Entry("25222414672893064957805367044421150185256", "4A142C83FB5C56C99D7FC1343AC064423F",
              "231130080200Z", "keyCompromise")},
       "16"},
  };
  for (const Case& c : cases) {
    const std::string xml = h.Window(c.first, c.last);
    EXPECT_NE(xml.find("\n<EntriesTotal val=\"" + std::string(c.total) + "\"/>\n\n<CRLEntries>\n"),
              std::string::npos)
        << c.name;
    EXPECT_EQ(Entries(xml), c.entries) << c.name;
  }
  EXPECT_EQ(Entries(h.Window(0, 0xFFFFFFFFu)).size(), 16u);
}

TEST(CrlWindowTest, OddSerialsInKeyOrder) {
  const Handle h(Fixture("odd_serials.der"));
  ASSERT_EQ(h.Decode(), KRO_OK);
  const std::string t = "230101100000Z";
  // The order follows the serial's low 32 bits taken unsigned. 0100000005 has low word 5, so it
  // sits between 04 and 0200000006.
  const std::vector<std::string> expected = {
      Entry("4294967296", "0100000000", t, "keyCompromise"),  // low word 0
      Entry("3", "03", t, ""),                                // reason 7: empty name
      Entry("4", "04", ""),                                   // no date, no reason
      Entry("4294967301", "0100000005", t, "certificateHold"),
      Entry("8589934598", "0200000006", t, "certificateHold"),
      Entry("2147483647", "7FFFFFFF", t, "keyCompromise"),
      Entry("-2147483648", "80000000", t, "keyCompromise"),
      Entry("2147483648", "0080000000", t, "keyCompromise"),
      Entry("-1", "FF", t, "keyCompromise"),
      Entry("4294967295", "00FFFFFFFF", t, "keyCompromise"),
  };
  const std::string xml = h.Window(0, 0xFFFFFFFFu);
  EXPECT_EQ(Entries(xml), expected);
  EXPECT_NE(xml.find("<EntriesTotal val=\"10\"/>"), std::string::npos);
  // The duplicate 03 keeps the first entry's time and reason.
  std::string one;
  EXPECT_EQ(Module().XmlForSerialStr(h.get(), "\x03", &one), KRO_OK);
  EXPECT_EQ(Entries(one), std::vector<std::string>{Entry("3", "03", t, "")});
  // 0100000006 is not found, although 0200000006 shares its low word. The whole serial is
  // compared, and the empty answer still carries the list's total.
  EXPECT_EQ(Module().XmlForSerialStr(h.get(), std::string("\x01\x00\x00\x00\x06", 5), &one),
            KRO_OK);
  EXPECT_TRUE(Entries(one).empty());
  EXPECT_NE(one.find("<EntriesTotal val=\"10\"/>"), std::string::npos);
}

TEST(CrlXmlTest, HeaderAndExtensionBodies) {
  const Handle h(Fixture("full.der"));
  ASSERT_EQ(h.Decode(), KRO_OK);
  std::string xml;
  // A window of 0xFFFFFFFF to 0xFFFFFFFF gives the header and extensions with an empty
  // <CRLEntries> block. ExtSigDigest begins with the 00 unused-bits octet.
  ASSERT_EQ(Module().XmlWindow(h.get(), 0xFFFFFFFFu, 0xFFFFFFFFu, &xml), KRO_OK);
  const char* expectedStart =
      "\n<CRL>\n<SigAlg val=\"1.2.840.113549.1.1.11\"/>\n<Issuer>\n<DName>\n"
      "<OID val=\"2.5.4.6\">DE</OID>\n<OID val=\"2.5.4.10\">Brenhold Test &amp; Co</OID>\n"
      "<OID val=\"2.5.4.11\">CRL &lt;Unit&gt;</OID>\n"
      "<OID val=\"2.5.4.3\">Test &quot;CA&quot; 1</OID>\n</DName>\n</Issuer>\n"
      "<Time val=\"231231235959Z\"/>\n<NextTime val=\"240131235959Z\"/>\n"
      "<ExtSigAlg val=\"1.2.840.113549.1.1.11\"/>\n<ExtSigDigest val=\"00";
  EXPECT_EQ(xml.rfind(expectedStart, 0), 0u) << xml.substr(0, 600);
  const char* pieces[] = {
      "<Ext>\n<ExtOID val=\"1.2.3\"/>\n<Crit val=\"0\"/>\n<Value val=\"0500\"/>\n</Ext>\n",
      "<ExtOID val=\"2.5.29.20\"/>\n<Crit val=\"0\"/>\n<Item key=\"CRLNumber\" val=\"1A\"/>\n",
      "<Crit val=\"1\"/>\n<IssuingPoint>\n<GNames>\n",
      "<Reasons>\n011000000</Reasons>\n<Items>\n<Item key=\"onlyContainCACerts\" val=\"1\"/>\n"
      "</Items>\n</IssuingPoint>\n",
      "<AuthKeyID>\n<Item key=\"ID\" val=\"",
      "<Points>\n<Point>\n<GNames>\n<GName>\n<Type val=\"6\"/>\n"
      "<Name val=\"http://ca.example/delta.crl\"/>\n",
      "</Exts>\n\n<EntriesTotal val=\"-1\"/>\n\n<CRLEntries>\n\n</CRLEntries>\n\n</CRL>\n\n",
  };
  for (const char* piece : pieces) EXPECT_NE(xml.find(piece), std::string::npos) << piece;
  std::string twin;
  EXPECT_EQ(Module().XmlWindowStr(h.get(), 0xFFFFFFFFu, 0xFFFFFFFFu, &twin), KRO_OK);
  // The byte form and the text form of the window carry identical text.
  EXPECT_EQ(twin, xml);

  const Handle delta(Fixture("delta.der"));
  ASSERT_EQ(delta.Decode(), KRO_OK);
  // The delta indicator extension appears as an Item keyed DeltaCRL.
  EXPECT_NE(delta.Window(0, 0).find("<Item key=\"DeltaCRL\" val=\"05\"/>"), std::string::npos);
}

TEST(CrlXmlTest, ValuesFromTheListAreEscaped) {
  CrlSpec spec;
  // Time texts and entry dates go into attributes escaped. A CRL number extension whose content is
  // not an INTEGER still writes its item, with an empty value.
  spec.thisUpdate = "2312<\"&>59Z";
  spec.revoked = {{"\x05", "23\"/><x a=\""}};
  spec.extensions = {Extension("2.5.29.20", "garbage")};
  const Handle h(BuildCrl(spec));
  ASSERT_EQ(h.Decode(), KRO_OK);
  const std::string xml = h.Window(0, 0xFFFFFFFFu);
  EXPECT_NE(xml.find("<Time val=\"2312&lt;&quot;&amp;&gt;59Z\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<ExpTime val=\"23&quot;/&gt;&lt;x a=&quot;\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<Item key=\"CRLNumber\" val=\"\"/>"), std::string::npos);
}

TEST(CrlXmlTest, IssuingPointFlagsAndReasons) {
  // onlyContainsUserCerts TRUE, onlySomeReasons with one octet of bits,
  // indirectCRL FALSE (not listed), an unknown element ignored.
  const std::string idp = Tlv(0x30, Tlv(0x81, "\xFF") + Tlv(0x83, std::string("\x00\x81", 2)) +
                                        Tlv(0x84, std::string(1, '\0')) + Tlv(0x86, "x"));
  CrlSpec spec;
  spec.revoked = {{"\x05"}};
  spec.extensions = {Extension("2.5.29.28", idp, true)};
  const Handle h(BuildCrl(spec));
  ASSERT_EQ(h.Decode(), KRO_OK);
  const std::string xml = h.Window(0, 0);
  // The reasons octet 81 with no unused bits appears as its bits 10000001 followed by a ninth 0.
  // indirectCRL FALSE and the [6] element do not appear.
  EXPECT_NE(xml.find("<IssuingPoint>\n<Reasons>\n100000010</Reasons>\n<Items>\n"
                     "<Item key=\"onlyContainUserCerts\" val=\"1\"/>\n</Items>\n</IssuingPoint>\n"),
            std::string::npos)
      << xml;
}

TEST(CrlXmlTest, FailedDecodeWritesNothing) {
  CrlSpec spec;
  spec.thisUpdateTag = 0x18;
  const Handle h(BuildCrl(spec));
  // A failed decode answers KRO_E_INVALID_ARG from the byte window but KRO_E_NO_VALUE from the
  // text forms, and it leaves the text empty.
  EXPECT_EQ(h.Decode(), KRO_E_DECODE);
  std::string text;
  EXPECT_EQ(Module().XmlWindow(h.get(), 0, 9, &text), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().XmlWindowStr(h.get(), 0, 9, &text), KRO_E_NO_VALUE);
  EXPECT_EQ(Module().XmlForSerialStr(h.get(), "\x05", &text), KRO_E_NO_VALUE);
  EXPECT_EQ(text, "");
  // What the driver reached is still there.
  std::string issuer;
  // The issuer, read before the decode stopped, still answers and equals the spec's issuer bytes.
  EXPECT_EQ(Module().Bytes(crl::kSlotGetIssuerDer, h.get(), &issuer), KRO_OK);
  EXPECT_EQ(issuer, spec.issuer);
}

}  // namespace
}  // namespace crltest
