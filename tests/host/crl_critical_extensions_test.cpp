// The critical extensions a list carries, read from hand-made tbsCertList
// encodings: which ones stop the list, and which encodings cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/crl_critical_extensions.h"
#include "host/der_reader.h"
#include "kernel/asn1/oid_text.h"

namespace krohost {
namespace {

// Every builder below returns one whole tag-length-value string, so cases are made by joining such
// strings, and hand-written bytes can sit beside them.
std::string Tlv(uint8_t tag, const std::string& content) { return DerEncode(tag, content); }

// Items are joined in the order given, so a case's field order is its encoding's order; an empty
// vector gives an empty SEQUENCE, which several cases use for signature and issuer.
std::string Seq(const std::vector<std::string>& items) {
  std::string content;
  for (const std::string& item : items) content += item;
  return Tlv(0x30, content);
}

// The content octets come from asn1::EncodeOidContentString, the same function the long-OID case
// measures, so that case's expected octet count follows whatever this encoding yields.
std::string Oid(const std::string& dotted) {
  return Tlv(0x06, asn1::EncodeOidContentString(dotted));
}

// The default critical flag of Ext, so Ext(oid) alone is a critical extension.
const std::string kTrue = Tlv(0x01, "\xFF");
// Built with an explicit length because its second octet is zero, which a plain C string would end
// on.
const std::string kNull("\x05\x00", 2);
// An OID that every case expects kro-host not to process, wherever an unrecognised extension is
// needed.
constexpr char kUnknown[] = "1.3.6.1.4.1.99999.1";

// An Extension: its OID, the critical flag's whole encoding (empty: none)
// and an OCTET STRING around NULL.
std::string Ext(const std::string& dotted, const std::string& flag = kTrue) {
  // An empty flag joins nothing, so the Extension then has no BOOLEAN at all, the DEFAULT FALSE
  // form.
  return Seq({Oid(dotted), flag, Tlv(0x04, kNull)});
}

// The serial is given as raw INTEGER content octets rather than a number, so cases can write
// serials DER would not; the extensions SEQUENCE is added only when some are given, so Entry(s,
// {}) has none.
std::string Entry(const std::string& serial, const std::vector<std::string>& extensions = {}) {
  std::vector<std::string> parts{Tlv(0x02, serial), Tlv(0x17, "230101000000Z")};
  if (!extensions.empty()) parts.push_back(Seq(extensions));
  return Seq(parts);
}

// A tbsCertList with `entries` (none: no revokedCertificates) and the
// crlExtensions [0] around `extensions` (empty: none).
std::string Tbs(const std::vector<std::string>& entries, const std::string& extensions = {}) {
  // version 1, an AlgorithmIdentifier holding only ecdsa-with-SHA256, an issuer Name of one RDN
  // with commonName "CA" as UTF8String, and thisUpdate; no nextUpdate is written.
  std::vector<std::string> fields{Tlv(0x02, "\x01"), Seq({Oid("1.2.840.10045.4.3.2")}),
                                  Seq({Tlv(0x31, Seq({Oid("2.5.4.3"), Tlv(0x0C, "CA")}))}),
                                  Tlv(0x17, "250101000000Z")};
  // revokedCertificates is left out when there are no entries, which the "no entries" case relies
  // on.
  if (!entries.empty()) fields.push_back(Seq(entries));
  // An empty string leaves crlExtensions out, while ListExts({}) gives a present [0] around an
  // empty SEQUENCE; the "empty Extensions" case uses the latter.
  if (!extensions.empty()) fields.push_back(Tlv(0xA0, extensions));
  return Seq(fields);
}

std::string ListExts(const std::vector<std::string>& extensions) { return Seq(extensions); }

// One entry, serial 1234, with no extensions; placed first, it makes the entry under test entry 2,
// serial 5678, in the expected messages.
const std::string kPlainEntries = Entry("\x12\x34");

// The expected answer for an unprocessed critical extension: where it sits, its dotted OID, then a
// fixed ending.
std::string NotProcessed(const std::string& where, const std::string& oid) {
  return where + " " + oid + ", which kro-host does not process";
}

// The cases show the list's own extensions are checked before any entry's and entries in order,
// the first unprocessed critical one deciding, and that an OID counts as processed only in its
// place: list ones on an entry, and entry ones or certificateIssuer on the list or an entry, stop
// it.
TEST(CrlCriticalExtensions, WhichStopTheList) {
  const std::string list = "it carries the critical CRL extension";
  // A valid OID with an arc of 200 digits: 96 content octets.
  const std::string kLongOid = "1.2." + std::string(200, '1');
  // Entry 2's serial is named as the hex of its content octets: 0x56 0x78 gives 5678.
  const std::string second = "its entry 2 (serial 5678) carries the critical CRL entry extension";
  struct Case {
    const char* name;
    std::string tbs;
    // An empty string from UnprocessedCriticalExtension means nothing stops the list.
    std::string problem;  // empty: the list answers
  };
  // A serial of one octet FB is -5 and is named "-05"; a 65-octet serial is named with no "(serial
  // ...)" at all.
  const Case cases[] = {
      {"no extensions", Tbs({kPlainEntries}), ""},
      {"no entries, no extensions", Tbs({}), ""},
      {"processed list extensions, critical",
       Tbs({kPlainEntries},
           ListExts({Ext("2.5.29.35"), Ext("2.5.29.28"), Ext("2.5.29.27"), Ext("2.5.29.20")})),
       ""},
      {"processed entry extensions, critical",
       Tbs({Entry("\x12\x34", {Ext("2.5.29.21"), Ext("2.5.29.24")})}), ""},
      {"unknown list extension, not critical", Tbs({}, ListExts({Ext(kUnknown, "")})), ""},
      {"unknown entry extension, not critical", Tbs({Entry("\x01", {Ext(kUnknown, "")})}), ""},
      {"unknown, explicit FALSE",
       Tbs({Entry("\x01", {Ext(kUnknown, Tlv(0x01, std::string(1, '\0')))})},
           ListExts({Ext(kUnknown, Tlv(0x01, std::string(1, '\0')))})),
       ""},
      {"empty Extensions", Tbs({Entry("\x01", {})}, ListExts({})), ""},
      {"unknown critical list extension", Tbs({kPlainEntries}, ListExts({Ext(kUnknown)})),
       NotProcessed(list, kUnknown)},
      {"after a processed one", Tbs({}, ListExts({Ext("2.5.29.20"), Ext(kUnknown)})),
       NotProcessed(list, kUnknown)},
      {"any non-zero octet is critical", Tbs({}, ListExts({Ext(kUnknown, Tlv(0x01, "\x01"))})),
       NotProcessed(list, kUnknown)},
      {"unknown critical entry extension on another entry",
       Tbs({kPlainEntries, Entry("\x56\x78", {Ext("2.5.29.21", ""), Ext(kUnknown)})}),
       NotProcessed(second, kUnknown)},
      {"certificateIssuer on an entry", Tbs({kPlainEntries, Entry("\x56\x78", {Ext("2.5.29.29")})}),
       NotProcessed(second, "2.5.29.29")},
      {"a list extension on an entry", Tbs({kPlainEntries, Entry("\x56\x78", {Ext("2.5.29.20")})}),
       NotProcessed(second, "2.5.29.20")},
      {"an entry extension on the list", Tbs({}, ListExts({Ext("2.5.29.21")})),
       NotProcessed(list, "2.5.29.21")},
      {"the list's is found before an entry's",
       Tbs({Entry("\x56\x78", {Ext("1.2.3.4")})}, ListExts({Ext(kUnknown)})),
       NotProcessed(list, kUnknown)},
      {"the first entry's of two",
       Tbs({kPlainEntries, Entry("\x56\x78", {Ext("1.2.3.4")}), Entry("\x9A", {Ext(kUnknown)})}),
       NotProcessed(second, "1.2.3.4")},
      {"an OID too long to name", Tbs({}, ListExts({Ext(kLongOid)})),
       list + " (an OID of " + std::to_string(asn1::EncodeOidContentString(kLongOid).size()) +
           " octets), which kro-host does not process"},
      {"a negative serial named as --serial takes it",
       Tbs({Entry("\xFB", {Ext(kUnknown)})}),
       NotProcessed("its entry 1 (serial -05) carries the critical CRL entry extension", kUnknown)},
      {"a serial too long to name", Tbs({Entry(std::string(65, '\x11'), {Ext(kUnknown)})}),
       NotProcessed("its entry 1 carries the critical CRL entry extension", kUnknown)},
  };
  // The case name is streamed so a failure names which encoding it came from.
  for (const Case& c : cases) {
    EXPECT_EQ(UnprocessedCriticalExtension(c.tbs), c.problem) << c.name;
  }
}

// A serial the list holds in more octets than DER writes (X.690 8.3.2) would
// be looked up under other octets than its number's: the list answers
// nothing. One rule for every length.
TEST(CrlCriticalExtensions, SerialsThatAreNoDerInteger) {
  // The cases show a negative serial is named by a minus and its magnitude in the same octet
  // count: FF FB inverts to 00 04, plus one gives 00 05, named "-0005".
  const std::string refused = " carries a serial that is not a DER INTEGER";
  struct Case {
    const char* name;
    std::string serial;
    std::string problem;  // empty: the list answers
  };
  // Only a leading 00 before an octet below 80, or FF before one of 80 or more, is padding; 00 80
  // and FF 7F need their first octet for the sign.
  const Case cases[] = {
      {"one octet", "\x05", ""},
      {"one octet FF", "\xFF", ""},
      {"sign octet 00 before 80", std::string("\x00\x80", 2), ""},
      {"sign octet FF before 7F", "\xFF\x7F", ""},
      {"twenty octets", "\x7F" + std::string(19, '\x01'), ""},
      {"00 before 05", std::string("\x00\x05", 2), "its entry 2 (serial 0005)" + refused},
      {"00 before five octets", std::string("\x00\x7F\x01\x02\x03\x04", 6),
       "its entry 2 (serial 007F01020304)" + refused},
      {"FF before FB", "\xFF\xFB", "its entry 2 (serial -0005)" + refused},
      {"FF before nine octets", "\xFF\x80" + std::string(8, '\x11'),
       "its entry 2 (serial -007FEEEEEEEEEEEEEEEF)" + refused},
      {"two padding octets", std::string("\x00\x00\x12\x34", 4),
       "its entry 2 (serial 00001234)" + refused},
      {"no octets", "", "its entry 2" + refused},
  };
  // Each serial sits in entry 2 with no extensions, so only the serial check can give an answer.
  for (const Case& c : cases) {
    EXPECT_EQ(UnprocessedCriticalExtension(Tbs({kPlainEntries, Entry(c.serial)})), c.problem)
        << c.name;
  }
}

// Every Extension here breaks DER or the Extension shape, and each must give a cannot-be-read
// answer rather than be passed over as not critical.
TEST(CrlCriticalExtensions, MalformedEncodingsAreNeverTakenAsNotCritical) {
  const std::string oid = Oid(kUnknown);
  const std::string value = Tlv(0x04, kNull);
  // Each Extension is written once on the list and once on the entry.
  struct Case {
    const char* name;
    std::string extension;
  };
  // DER allows a BOOLEAN of exactly one octet, the flag only between OID and value, and only
  // definite lengths; 0x7F in "runs past its parent" claims more content than follows.
  const Case cases[] = {
      {"BOOLEAN of two octets", Seq({oid, Tlv(0x01, "\xFF\xFF"), value})},
      {"BOOLEAN of two octets, FALSE first",
       Seq({oid, Tlv(0x01, std::string("\x00\xFF", 2)), value})},
      {"empty BOOLEAN", Seq({oid, Tlv(0x01, ""), value})},
      {"flag tagged [1]", Seq({oid, Tlv(0x81, "\xFF"), value})},
      {"flag as an INTEGER", Seq({oid, Tlv(0x02, "\xFF"), value})},
      {"flag after the value", Seq({oid, value, kTrue})},
      {"no value", Seq({oid, kTrue})},
      {"no value, no flag", Seq({oid})},
      {"value constructed", Seq({oid, kTrue, Tlv(0x24, value)})},
      {"value as a BIT STRING", Seq({oid, kTrue, Tlv(0x03, std::string("\x00\x05\x00", 3))})},
      {"an element after the value", Seq({oid, kTrue, value, kNull})},
      {"two flags", Seq({oid, kTrue, kTrue, value})},
      {"OID tag wrong", Seq({Tlv(0x0C, "1.2.3"), kTrue, value})},
      {"OID empty", Seq({Tlv(0x06, ""), kTrue, value})},
      {"OID ends inside an arc", Seq({Tlv(0x06, "\x2B\x86"), kTrue, value})},
      {"OID arc with a leading 80", Seq({Tlv(0x06, "\x2B\x80\x01"), kTrue, value})},
      {"Extension as a SET", Tlv(0x31, oid + kTrue + value)},
      {"Extension runs past its parent", std::string("\x30\x7F", 2) + oid + kTrue + value},
      {"indefinite length",
       std::string("\x30\x80", 2) + oid + kTrue + value + std::string(2, '\0')},
  };
  // On the list, the answer names its CRL extensions as a whole.
  for (const Case& c : cases) {
    EXPECT_EQ(UnprocessedCriticalExtension(Tbs({kPlainEntries}, ListExts({c.extension}))),
              "its CRL extensions cannot be read")
        << c.name;
    // The entry is written out by hand so its serial 5678 and time stay readable, and the answer
    // names both the entry and its serial.
    EXPECT_EQ(UnprocessedCriticalExtension(
                  Tbs({kPlainEntries, Tlv(0x30, Tlv(0x02, "\x56\x78") + Tlv(0x17, "230101000000Z") +
                                                    Seq({c.extension}))})),
              "the CRL entry extensions of its entry 2 (serial 5678) cannot be read")
        << c.name;
  }
  // Around the extensions.
  const std::string ext = Ext(kUnknown, "");
  const std::string when = Tlv(0x17, "230101000000Z");
  const std::string serial = Tlv(0x02, "\x56\x78");
  const std::string listExts = "its CRL extensions cannot be read";
  const std::string tbs = "its tbsCertList cannot be read";
  struct Around {
    const char* name;
    std::string tbs;
    std::string problem;
  };
  // Failures outside the Extensions themselves: a primitive [0] or an unknown [1] fails the
  // tbsCertList, so an unknown critical inside [1] is never reached, while empty signature and
  // issuer SEQUENCEs still let reading reach the extensions.
  const Around around[] = {
      {"Extensions as a SET", Tbs({}, Tlv(0x31, ext)), listExts},
      {"[0] holding two", Tbs({}, ListExts({ext}) + ListExts({ext})), listExts},
      {"[0] empty", Seq({Tlv(0x02, "\x01"), Seq({}), Seq({}), when, Tlv(0xA0, "")}), listExts},
      {"[0] primitive",
       Seq({Tlv(0x02, "\x01"), Seq({}), Seq({}), when, Tlv(0x80, ListExts({ext}))}), tbs},
      {"entry extensions as a SET", Tbs({Tlv(0x30, serial + when + Tlv(0x31, ext))}),
       "the CRL entry extensions of its entry 1 (serial 5678) cannot be read"},
      {"entry without its time", Tbs({Tlv(0x30, serial + Seq({ext}))}),
       "its entry 1 cannot be read"},
      {"entry with an element after its extensions",
       Tbs({Tlv(0x30, serial + when + Seq({ext}) + kNull)}),
       "its entry 1 (serial 5678) cannot be read"},
      {"entry as a SET", Tbs({kPlainEntries, Tlv(0x31, serial + when)}),
       "its entry 2 cannot be read"},
      {"entry serial not an INTEGER", Tbs({Tlv(0x30, Tlv(0x04, "\x56\x78") + when)}),
       "its entry 1 cannot be read"},
      {"entry runs past the list", Tbs({kPlainEntries, std::string("\x30\x7F", 2) + serial}),
       "its entry 2 cannot be read"},
      {"not a SEQUENCE", Tlv(0x31, ""), tbs},
      {"trailing octets", Tbs({}) + kNull, tbs},
      {"no thisUpdate", Seq({Tlv(0x02, "\x01"), Seq({}), Seq({})}), tbs},
      {"thisUpdate not a time", Seq({Tlv(0x02, "\x01"), Seq({}), Seq({}), Tlv(0x04, "x")}), tbs},
      {"an element after the extensions",
       Seq({Tlv(0x02, "\x01"), Seq({}), Seq({}), when, Tlv(0xA0, ListExts({ext})), kNull}), tbs},
      {"an unknown element before the extensions",
       Seq({Tlv(0x02, "\x01"), Seq({}), Seq({}), when, Tlv(0xA1, ListExts({Ext(kUnknown)}))}), tbs},
      {"empty", "", tbs},
  };
  for (const Around& c : around) {
    EXPECT_EQ(UnprocessedCriticalExtension(c.tbs), c.problem) << c.name;
  }
}

// TbsOfCertificateList hands back the first element of a DER list, with its own tag and length,
// for UnprocessedCriticalExtension to read.
TEST(CrlCriticalExtensions, TbsOfADerListOnly) {
  const std::string tbs = Tbs({kPlainEntries}, ListExts({Ext(kUnknown)}));
  const std::string list =
      Seq({tbs, Seq({Oid("1.2.840.10045.4.3.2")}), Tlv(0x03, std::string(1, '\0'))});
  std::string_view found;
  ASSERT_TRUE(TbsOfCertificateList(list, &found));
  EXPECT_EQ(found, tbs);
  // What follows the list is not read: the module decides about it.
  const std::string trailing = list + "trailing";
  // Octets after the list are not looked at, and the same tbsCertList is found.
  ASSERT_TRUE(TbsOfCertificateList(trailing, &found));
  EXPECT_EQ(found, tbs);
  // Empty input, PEM text, a list missing its last octet, an outer SET, a SEQUENCE of only an
  // INTEGER and an empty SEQUENCE are each refused.
  const std::string notDer[] = {"",
                                "-----BEGIN X509 CRL-----\nMIIB\n-----END X509 CRL-----\n",
                                list.substr(0, list.size() - 1),
                                Tlv(0x31, tbs),
                                Seq({Tlv(0x02, "\x01")}),
                                Seq({})};
  for (const std::string& input : notDer) {
    // The size is streamed, not the input, since most inputs hold binary octets.
    EXPECT_FALSE(TbsOfCertificateList(input, &found)) << input.size() << " octets";
  }
}

}  // namespace
}  // namespace krohost
