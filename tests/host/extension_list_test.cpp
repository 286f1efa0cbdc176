// The extensions of a to-be-signed encoding read from its DER: every copy of
// an extension is seen (the modules' slots give the first only), the
// Extension's fields are checked by tag, and a CRL's entries are never
// taken for its extensions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/der_reader.h"
#include "host/extension_list.h"

namespace krohost {
namespace {

// The bare OID contents, without tag or length; the OID text test below spells kAki as 2.5.29.35.
const std::string kAki = "\x55\x1D\x23";
const std::string kIdp = "\x55\x1D\x1C";

std::string Oid(const std::string& content) { return DerEncode(0x06, content); }

// An Extension SEQUENCE of OID, the already-encoded criticality octets placed as given, and the
// value in an OCTET STRING; an empty `critical` leaves the field out.
std::string Extension(const std::string& oid, const std::string& value,
                      const std::string& critical = "") {
  return DerEncode(0x30, Oid(oid) + critical + DerEncode(0x04, value));
}

// A tbsCertList with entries (each with an entry extension) and the
// crlExtensions [0] holding `holderContent`; without it when empty.
std::string ListTbs(const std::string& holderContent, const std::string& extra = "") {
  // Every revoked entry carries its own entry extension, and the same entry appears twice, so a
  // reader that mistook entries for the list's extensions would count a repeat.
  const std::string entry =
      DerEncode(0x30, DerEncode(0x02, "\x01") + DerEncode(0x17, "250101000000Z") +
                          DerEncode(0x30, Extension("\x55\x1D\x15", "\x0A\x01\x01")));
  std::string tbs = DerEncode(0x02, "\x01") + DerEncode(0x30, Oid("\x2A\x03")) +
                    DerEncode(0x30, "") + DerEncode(0x17, "250101000000Z") +
                    DerEncode(0x30, entry + entry);
  // The [0] holder goes only after the entry list; `extra` follows it inside the outer SEQUENCE,
  // which is how one case gets a second [0].
  if (!holderContent.empty()) tbs += DerEncode(0xA0, holderContent);
  return DerEncode(0x30, tbs + extra);
}

TEST(ExtensionList, ReadsEveryExtensionByTag) {
  struct Case {
    const char* name;
    std::string tbs;
    bool reads;
    size_t count;
    const char* repeated;  // OID content of the extension seen twice
  };
  // An empty SEQUENCE serves as a well-formed extension value.
  const std::string empty("\x30\x00", 2);
  const std::string aki = Extension(kAki, empty);
  const std::string idp = Extension(kIdp, empty);
  // The readable cases show that repeats are kept and counted rather than merged, and that an
  // explicit FALSE is accepted; the failing ones show a BOOLEAN must be one octet, extnValue must
  // be a primitive OCTET STRING, the OID must be a non-empty tag 06, nothing may follow extnValue,
  // and [0] must appear once, holding exactly one SEQUENCE.
  const Case cases[] = {
      {"no extensions", ListTbs(""), true, 0, nullptr},
      {"two different ones", ListTbs(DerEncode(0x30, aki + idp)), true, 2, nullptr},
      {"the same one twice", ListTbs(DerEncode(0x30, idp + aki + idp)), true, 3, "\x55\x1D\x1C"},
      {"the same one twice, other values",
       ListTbs(DerEncode(0x30, aki + Extension(kAki, std::string("\x30\x02\x80\x00", 4)))), true, 2,
       "\x55\x1D\x23"},
      {"explicit FALSE",
       ListTbs(DerEncode(0x30, Extension(kAki, "v", std::string("\x01\x01\x00", 3)))), true, 1,
       nullptr},
      {"empty list of extensions", ListTbs(DerEncode(0x30, "")), true, 0, nullptr},
      {"BOOLEAN of two octets",
       ListTbs(DerEncode(0x30, Extension(kAki, "v", std::string("\x01\x02\x00\xFF", 4)))), false, 0,
       nullptr},
      {"empty BOOLEAN", ListTbs(DerEncode(0x30, Extension(kAki, "v", std::string("\x01\x00", 2)))),
       false, 0, nullptr},
      {"no extnValue", ListTbs(DerEncode(0x30, DerEncode(0x30, Oid(kAki)))), false, 0, nullptr},
      {"extnValue constructed",
       ListTbs(DerEncode(0x30, DerEncode(0x30, Oid(kAki) + DerEncode(0x24, "")))), false, 0,
       nullptr},
      {"text in place of the OID",
       ListTbs(DerEncode(0x30, DerEncode(0x30, DerEncode(0x0C, "x") + DerEncode(0x04, "")))), false,
       0, nullptr},
      {"empty OID",
       ListTbs(DerEncode(0x30, DerEncode(0x30, DerEncode(0x06, "") + DerEncode(0x04, "")))), false,
       0, nullptr},
      {"an element after extnValue",
       ListTbs(
           DerEncode(0x30, DerEncode(0x30, Oid(kAki) + DerEncode(0x04, "") + DerEncode(0x05, "")))),
       false, 0, nullptr},
      {"an Extension that is a SET", ListTbs(DerEncode(0x30, DerEncode(0x31, Oid(kAki)))), false, 0,
       nullptr},
      {"crlExtensions twice", ListTbs(DerEncode(0x30, aki), DerEncode(0xA0, DerEncode(0x30, idp))),
       false, 0, nullptr},
      {"crlExtensions holding two SEQUENCEs", ListTbs(DerEncode(0x30, aki) + DerEncode(0x30, idp)),
       false, 0, nullptr},
      {"crlExtensions holding a SET", ListTbs(DerEncode(0x31, aki)), false, 0, nullptr},
      {"to-be-signed part not a SEQUENCE", DerEncode(0x31, ""), false, 0, nullptr},
      {"to-be-signed part cut short", ListTbs(DerEncode(0x30, aki)).substr(0, 20), false, 0,
       nullptr},
  };
  for (const Case& c : cases) {
    std::vector<ExtensionField> fields;
    EXPECT_EQ(ReadExtensions(c.tbs, kListExtensionsTag, &fields), c.reads) << c.name;
    // When reading fails, the fields are not checked: only the returned false matters.
    if (!c.reads) continue;
    EXPECT_EQ(fields.size(), c.count) << c.name;
    // In "the same one twice" the IDP extension stands first and third, so the repeated field
    // found carries the IDP OID, not the AKI between.
    const ExtensionField* twice = RepeatedExtension(fields);
    if (c.repeated == nullptr) {
      EXPECT_EQ(twice, nullptr) << c.name;
    } else {
      ASSERT_NE(twice, nullptr) << c.name;
      EXPECT_EQ(twice->oid, c.repeated) << c.name;
    }
  }
}

TEST(ExtensionList, ValuesAndCriticality) {
  std::vector<ExtensionField> fields;
  // Criticality 01 01 01 reads as TRUE and 01 01 00 as FALSE.
  const std::string tbs = ListTbs(DerEncode(
      0x30, Extension(kAki, std::string("\x30\x02\x80\x00", 4), "\x01\x01\x01") +
                Extension(kIdp, std::string("\x30\x00", 2), std::string("\x01\x01\x00", 3))));
  ASSERT_TRUE(ReadExtensions(tbs, kListExtensionsTag, &fields));
  const ExtensionField* aki = FindExtension(fields, kAki);
  const ExtensionField* idp = FindExtension(fields, kIdp);
  ASSERT_NE(aki, nullptr);
  ASSERT_NE(idp, nullptr);
  EXPECT_EQ(aki->value, std::string("\x30\x02\x80\x00", 4));
  EXPECT_TRUE(aki->critical);  // any octet but 00 is TRUE
  EXPECT_FALSE(idp->critical);
  // An OID that is absent gives null rather than any field.
  EXPECT_EQ(FindExtension(fields, "\x55\x1D\x14"), nullptr);
}

// A certificate's extensions are in [3]; its version [0] is no extension list.
TEST(ExtensionList, CertificateExtensions) {
  const std::string aki = Extension(kAki, std::string("\x30\x00", 2));
  // The version [0] precedes the serial and five empty SEQUENCEs, and [3] holds the same extension
  // twice; only [3] counts as the extension list.
  const std::string tbs =
      DerEncode(0x30, DerEncode(0xA0, DerEncode(0x02, "\x02")) + DerEncode(0x02, "\x05") +
                          DerEncode(0x30, "") + DerEncode(0x30, "") + DerEncode(0x30, "") +
                          DerEncode(0x30, "") + DerEncode(0x30, "") +
                          DerEncode(0xA3, DerEncode(0x30, aki + aki)));
  std::vector<ExtensionField> fields;
  ASSERT_TRUE(ReadExtensions(tbs, kCertificateExtensionsTag, &fields));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_NE(RepeatedExtension(fields), nullptr);
  // Without [3], none, though [0] is there.
  const std::string v1 =
      DerEncode(0x30, DerEncode(0xA0, DerEncode(0x02, "\x02")) + DerEncode(0x02, "\x05"));
  // The vector still holds two fields from the call above; the expectation that it comes back
  // empty shows ReadExtensions clears its output first.
  ASSERT_TRUE(ReadExtensions(v1, kCertificateExtensionsTag, &fields));
  EXPECT_TRUE(fields.empty());
}

// Messages spell an extension's OID out only while that stays cheap: the
// dotted text of long arcs costs more than linear time.
TEST(ExtensionList, OidTextInMessages) {
  std::string ones;
  // Sixty-three ".1" arcs, the text of the 63 octets of 01 that follow the first octet below.
  for (int i = 0; i < 63; ++i) ones += ".1";
  struct Case {
    const char* name;
    std::string content;
    std::string text;
  };
  // Up to 64 octets the dotted text is given; at 65 octets, for a single 71-octet arc, or when the
  // last octet still has its continuation bit set, only the octet count is given.
  const Case cases[] = {
      {"a short OID", kAki, "2.5.29.35"},
      {"64 octets", "\x2A" + std::string(63, '\x01'), "1.2" + ones},
      {"65 octets", "\x2A" + std::string(64, '\x01'), "(an OID of 65 octets)"},
      {"one long arc", std::string(70, '\x81') + '\x01', "(an OID of 71 octets)"},
      {"an unfinished arc", "\x55\x1D\x81", "(an OID of 3 octets)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionOidText(c.content), c.text) << c.name;
}

}  // namespace
}  // namespace krohost
