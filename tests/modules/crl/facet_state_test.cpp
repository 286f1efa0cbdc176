// The CRL table through the real module: handle states, the decode sequence,
// argument checks and the revocation check's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/export/byte_string.h"
#include "tests/modules/crl/crl_der_builder.h"
#include "tests/modules/crl/crl_test_support.h"

namespace crltest {
namespace {

using crl::CrlSlotFn;

// Two entries: 05 with reason 1 and 09 without a reason. This is why the small cases expect a
// total of 2.
std::string SmallCrl() {
  CrlSpec spec;
  spec.revoked = {{"\x05", "230101100000Z", true, 1}, {"\x09", "230101100000Z", true, -1}};
  return BuildCrl(spec);
}

// 2000 entries: the revoked list is above the limited decode's 10000 bytes.
std::string LargeCrl(uint8_t thisUpdateTag = 0x17) {
  // When another tag is given, the time text switches to the four-digit-year form. Decoding then
  // fails, because the decode refuses a GeneralizedTime thisUpdate.
  CrlSpec spec;
  if (thisUpdateTag != 0x17) {
    spec.thisUpdateTag = thisUpdateTag;
    spec.thisUpdate = "20231231235959Z";
  }
  for (int i = 0; i < 2000; ++i) {
    std::string serial;
    // Two-octet serials with a first octet of 0x10 to 0x17, since i/256 reaches 7 at i=1999. They
    // are distinct, positive and never 05. For example, i=300 gives 11 2C, and every third entry
    // gets reason 1.
    serial.push_back(static_cast<char>(0x10 + i / 256));
    serial.push_back(static_cast<char>(i % 256));
    spec.revoked.push_back({serial, "230101100000Z", true, i % 3 == 0 ? 1 : -1});
  }
  // The 2001st entry is 05, so the check has something to find. It sits after the 10000-byte
  // limit, which only a complete index reaches.
  spec.revoked.push_back({"\x05"});
  return BuildCrl(spec);
}

// A small list whose GeneralizedTime thisUpdate makes the decode answer KRO_E_DECODE.
std::string GeneralizedThisUpdate() {
  CrlSpec spec;
  spec.thisUpdateTag = 0x18;
  spec.thisUpdate = "20231231235959Z";
  spec.revoked = {{"\x05"}};
  return BuildCrl(spec);
}

// Returns "(none)" when the text has no EntriesTotal. That happens when the window slot failed and
// left the text empty.
std::string Total(const std::string& xml) {
  const std::string key = "<EntriesTotal val=\"";
  const size_t at = xml.find(key);
  if (at == std::string::npos) return "(none)";
  // The length runs from the end of the key to the next quote. For val="2001" that is four
  // characters.
  return xml.substr(at + key.size(), xml.find('"', at + key.size()) - at - key.size());
}

// The issuer text comes from the handle's own issuer DER, so only the serial and the handle's
// state decide the status. The answer items are discarded.
kroStatus Check(int32_t handle, const std::string& serial) {
  std::vector<std::string> answer;
  std::string issuerDer;
  Module().Bytes(crl::kSlotGetIssuerDer, handle, &issuerDer);
  return Module().CheckSerial(handle, krohost::IssuerMatchText(issuerDer), serial, &answer);
}

// Each case runs its steps in order on a fresh handle and checks one status per step. It then
// reads the total and the check of 05 to see the state the sequence left behind.
TEST(CrlDecodeSequenceTest, PlainAndLimitedOnSmallLargeGoodAndBad) {
  struct Case {
    const char* name;
    std::string input;
    std::string steps;  // P plain, L limited
    std::vector<kroStatus> statuses;
    const char* total;  // EntriesTotal afterwards, "(none)" without text
    kroStatus check;    // CrlCheckSerial of 05, which every list revokes
  };
  const std::string small = SmallCrl();
  const std::string large = LargeCrl();
  const std::string bad = GeneralizedThisUpdate();
  const std::string largeBad = LargeCrl(0x18);
  // A limited decode of the large list answers OK but builds no entry index (total 0, check not
  // initialised) until a plain decode completes it. A plain decode followed by a limited one keeps
  // the full index. A failed decode fails again on repeat rather than turning into OK. Truncated
  // input opens but both decodes refuse it as an argument.
  const Case cases[] = {
      {"small plain", small, "P", {KRO_OK}, "2", KRO_OK},
      {"small plain twice", small, "PP", {KRO_OK, KRO_OK}, "2", KRO_OK},
      {"small limited is complete", small, "L", {KRO_OK}, "2", KRO_OK},
      {"small limited then plain", small, "LP", {KRO_OK, KRO_OK}, "2", KRO_OK},
      {"large limited: no index", large, "L", {KRO_OK}, "0", KRO_E_NOT_INITIALISED},
      {"large limited twice", large, "LL", {KRO_OK, KRO_OK}, "0", KRO_E_NOT_INITIALISED},
      {"large limited then plain", large, "LP", {KRO_OK, KRO_OK}, "2001", KRO_OK},
      {"large plain then limited", large, "PL", {KRO_OK, KRO_OK}, "2001", KRO_OK},
      {"bad plain", bad, "P", {KRO_E_DECODE}, "(none)", KRO_E_NOT_INITIALISED},
      {"bad plain twice", bad, "PP", {KRO_E_DECODE, KRO_E_DECODE}, "(none)",
       KRO_E_NOT_INITIALISED},
      {"bad limited twice", bad, "LL", {KRO_E_DECODE, KRO_E_DECODE}, "(none)",
       KRO_E_NOT_INITIALISED},
      {"large bad limited twice", largeBad, "LL", {KRO_E_DECODE, KRO_E_DECODE}, "(none)",
       KRO_E_NOT_INITIALISED},
      {"large bad limited then plain", largeBad, "LP", {KRO_E_DECODE, KRO_E_DECODE}, "(none)",
       KRO_E_NOT_INITIALISED},
      {"truncated", small.substr(0, small.size() - 3), "PL",
       {KRO_E_INVALID_ARG, KRO_E_INVALID_ARG}, "(none)", KRO_E_INVALID_ARG},
  };
  for (const Case& c : cases) {
    const Handle h(c.input);
    ASSERT_EQ(h.open(), KRO_OK) << c.name;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // statuses must have one element per character of steps. 'P' calls the plain decode and any
      // other character calls the limited one.
      const kroStatus status = c.steps[i] == 'P' ? h.Decode() : h.DecodeLarge();
      EXPECT_EQ(status, c.statuses[i]) << c.name << " step " << i;
    }
    // A window of 0..9 is enough here, because the total is written whatever range is asked.
    EXPECT_EQ(Total(h.Window(0, 9)), c.total) << c.name;
    EXPECT_EQ(Check(h.get(), "\x05"), c.check) << c.name;
  }
}

// After the limited decode, the header fields answer and the window has total 0 and no entry. The
// later plain decode fills the index, and the window 0..9 is inclusive at both ends.
TEST(CrlDecodeSequenceTest, LimitedDecodeKeepsHeaderAndWindowOfLargeList) {
  const Handle h(LargeCrl());
  ASSERT_EQ(h.DecodeLarge(), KRO_OK);
  const std::string limited = h.Window(0, 9);
  EXPECT_EQ(Total(limited), "0");
  EXPECT_EQ(limited.find("<CRLEntry>"), std::string::npos);
  std::string thisUpdate;
  EXPECT_EQ(Module().Bytes(crl::kSlotGetThisUpdate, h.get(), &thisUpdate), KRO_OK);
  EXPECT_EQ(thisUpdate, "231231235959Z");

  ASSERT_EQ(h.Decode(), KRO_OK);
  const std::string full = h.Window(0, 9);
  EXPECT_EQ(Total(full), "2001");
  size_t entries = 0;
  for (size_t at = full.find("<CRLEntry>"); at != std::string::npos;
       at = full.find("<CRLEntry>", at + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, 10u);
}

// With no revokedCertificates element the decode is complete. The check therefore answers
// KRO_E_NO_VALUE, not KRO_E_NOT_INITIALISED, and the total is 0 rather than "(none)".
TEST(CrlDecodeSequenceTest, CompleteListWithoutEntriesAnswersNotRevoked) {
  CrlSpec spec;
  spec.revokedPresent = false;
  const Handle h(BuildCrl(spec));
  ASSERT_EQ(h.Decode(), KRO_OK);
  EXPECT_EQ(Check(h.get(), "\x05"), KRO_E_NO_VALUE);
  EXPECT_EQ(Total(h.Window(0, 0xFFFFFFFE)), "0");
}

// The CertificateList without its signatureValue: two elements, refused
// before anything is read, whether the list is read from bytes or nodes.
TEST(CrlDecodeSequenceTest, RootWithTwoElementsIsRefused) {
  // The outer content: header of one or more length octets skipped.
  auto withoutLast = [](const std::string& crl) {
    // Skips the outer tag, then the outer length. A short-form lead takes one octet; a lead of
    // 0x82 takes three, so the content starts at offset 4.
    size_t at = 1;
    const auto lead = static_cast<uint8_t>(crl[at]);
    at += (lead & 0x80) != 0 ? 1 + (lead & 0x7F) : 1;
    std::string kept;
    // Copies tbsCertList and signatureAlgorithm whole, with their own headers, and rewraps them in
    // a new SEQUENCE without signatureValue.
    for (int element = 0; element < 2; ++element) {
      size_t length = static_cast<uint8_t>(crl[at + 1]);
      size_t header = 2;
      if ((length & 0x80) != 0) {
        const size_t n = length & 0x7F;
        length = 0;
        for (size_t i = 0; i < n; ++i) {
          // Long-form length octets are read big-endian: 82 01 F4 gives 0x01F4, that is 500
          // content octets.
          length = (length << 8) | static_cast<uint8_t>(crl[at + 2 + i]);
        }
        header += n;
      }
      kept += crl.substr(at, header + length);
      at += header + length;
    }
    return Tlv(0x30, kept);
  };
  // Both sizes are tried, because the large list is past the limit where, per the test's comment,
  // the list is read from nodes instead of bytes.
  for (const std::string& crl : {SmallCrl(), LargeCrl()}) {
    const Handle h(withoutLast(crl));
    ASSERT_EQ(h.open(), KRO_OK);
    EXPECT_EQ(h.Decode(), KRO_E_DECODE);
    EXPECT_EQ(h.Decode(), KRO_E_DECODE);  // the failure again, not KRO_OK
    // After two failed decodes the handle still has no index for the check.
    EXPECT_EQ(Check(h.get(), "\x05"), KRO_E_NOT_INITIALISED);
  }
}

// Lists the byte reader leaves to the parse tree, or that the parser
// refuses: each decodes exactly as the whole tree does.
TEST(CrlDecodeSequenceTest, UnusualLargeListsDecodeAsTheTreeDoes) {
  // Sixty entries with serials 10 00 to 10 3B, each with reason 1. The odd element is appended
  // inside the same list SEQUENCE, so a total of 61 means it was read as an entry and 60 means it
  // was passed over.
  auto listWith = [](const std::string& odd) {
    std::string entries;
    for (int i = 0; i < 60; ++i) {
      entries += RevokedEntry({std::string(1, '\x10') + std::string(1, static_cast<char>(i)),
                               "230101100000Z", true, 1});
    }
    CrlSpec spec;
    return BuildCrl(spec, entries + odd);
  };
  // A reason extension holding ENUMERATED 06, which the window is expected to show as
  // certificateHold.
  const std::string reason = Tlv(0x30, Extension("2.5.29.21", Tlv(0x0A, "\x06")));
  struct Case {
    const char* name;
    std::string odd;  // appended to the list's entries
    kroStatus decode;
    const char* total;
    const char* hex;     // an entry expected in the window, or ""
    const char* reason;  // its reason line's value
  };
  // Accepted elements leave the total at 61 (an entry) or 60 (skipped). The last three make the
  // decode fail with KRO_E_INVALID_ARG, after which the window gives no text and Total answers
  // "(none)".
  const Case cases[] = {
      {"indefinite-length entry",
       std::string("\x30\x80", 2) + Tlv(0x02, "\x05") + Tlv(0x17, "230101100000Z") + reason +
           std::string(2, '\0'),
       KRO_OK, "61", "05", "certificateHold"},
      {"primitive element in the list", Tlv(0x02, "\x07"), KRO_OK, "60", "", ""},
      {"OID as reason value",
       Tlv(0x30, Tlv(0x02, "\x05") + Tlv(0x17, "230101100000Z") +
                     Tlv(0x30, Extension("2.5.29.21", Oid("1.2")))),
       KRO_OK, "61", "05", nullptr},
      {"malformed OID", Tlv(0x30, Tlv(0x02, "\x05") + Tlv(0x06, "\x80")), KRO_E_INVALID_ARG,
       "(none)", "", ""},
      {"NULL with content", Tlv(0x30, Tlv(0x02, "\x05") + Tlv(0x05, "x")), KRO_E_INVALID_ARG,
       "(none)", "", ""},
      {"end-of-contents in a definite entry", Tlv(0x30, Tlv(0x02, "\x05") + std::string(2, '\0')),
       KRO_E_INVALID_ARG, "(none)", "", ""},
  };
  for (const Case& c : cases) {
    const Handle h(listWith(c.odd));
    ASSERT_EQ(h.open(), KRO_OK) << c.name;
    EXPECT_EQ(h.Decode(), c.decode) << c.name;
    const std::string xml = h.Window(0, 0xFFFFFFFFu);
    EXPECT_EQ(Total(xml), c.total) << c.name;
    // An empty hex skips the entry lookup. A null reason checks only that the entry exists.
    if (c.hex[0] != '\0') {
      const size_t at = xml.find(std::string("<SerNumbHex val=\"") + c.hex + "\"/>");
      ASSERT_NE(at, std::string::npos) << c.name;
      const size_t end = xml.find("</CRLEntry>", at);
      const size_t reasonAt = xml.find("<Reason val=\"", at);
      if (c.reason != nullptr) {
        // The reason line must come before this entry's closing tag, not belong to a later entry.
        ASSERT_LT(reasonAt, end) << c.name;
        // 13 is the length of the text <Reason val=" that precedes the value.
        EXPECT_EQ(xml.substr(reasonAt + 13, xml.find('"', reasonAt + 13) - reasonAt - 13), c.reason)
            << c.name;
      }
    }
  }
}

// Each input is refused as an argument even when the data is present, as in the zero-length case.
// Input whose first element is primitive is also refused.
TEST(CrlCreateTest, RefusesEmptyAndUnloadableInput) {
  struct Case {
    const char* name;
    const char* data;
    int32_t length;
  };
  const Case cases[] = {
      {"length 0", "\x30\x00", 0},
      {"negative length", "\x30\x00", -4},
      {"null data", nullptr, 8},
      {"primitive first element", "\x04\x01\x00", 3},
  };
  for (const Case& c : cases) {
    // The handle is seeded with 7 so the check below shows that a refused Create writes -1.
    int32_t handle = 7;
    EXPECT_EQ(Module().Slot<CrlSlotFn<crl::kSlotCreate>>(crl::kSlotCreate)(c.data, c.length, &handle),
              KRO_E_INVALID_ARG)
        << c.name;
    EXPECT_EQ(handle, -1) << c.name;
  }
  // A null handle pointer is refused even for well-formed input.
  EXPECT_EQ(Module().Slot<CrlSlotFn<crl::kSlotCreate>>(crl::kSlotCreate)("\x30\x00", 2, nullptr),
            KRO_E_INVALID_ARG);
}

// PEM input is kept as its DER. The Encoded slot, in both its byte and twin forms, returns exactly
// the bytes of the DER fixture.
TEST(CrlCreateTest, PemInputKeepsItsDer) {
  const Handle h(Fixture("full.pem"));
  ASSERT_EQ(h.open(), KRO_OK);
  ASSERT_EQ(h.Decode(), KRO_OK);
  std::string der;
  EXPECT_EQ(Module().Bytes(crl::kSlotGetEncoded, h.get(), &der), KRO_OK);
  EXPECT_EQ(der, Fixture("full.der"));
  std::string twin;
  EXPECT_EQ(Module().Twin(crl::kSlotGetEncodedStr, h.get(), &twin), KRO_OK);
  EXPECT_EQ(twin, der);
}

// Releasing an unknown or negative handle answers KRO_OK, so a second release, or one after a
// failed Create, does no harm.
TEST(CrlReleaseTest, UnknownHandleIsOk) {
  EXPECT_EQ(Module().Release(0x7FFF0000), KRO_OK);
  EXPECT_EQ(Module().Release(-1), KRO_OK);
}

// Every query slot on a handle that is unknown, and on one opened but never
// decoded: the status of the slot's form, and outputs reset.
TEST(CrlQuerySlotsTest, RefuseUnknownAndUndecodedHandles) {
  using Call = std::function<kroStatus(int32_t)>;
  const auto& m = Module();
  // The output is seeded with a non-null pointer and length 5, so the test sees that a refused
  // call writes nullptr and 0.
  auto bytes = [&m](size_t slot) {
    return [&m, slot](int32_t h) {
      void* out = reinterpret_cast<void*>(1);
      int32_t length = 5;
      const kroStatus s = m.Slot<crl::CrlBytesFn>(slot)(h, &out, &length);
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(length, 0);
      return s;
    };
  };
  auto twin = [&m](size_t slot) {
    return [&m, slot](int32_t h) {
      // Seeded with "stale" to prove the twin form clears its string when it refuses.
      std::string out = "stale";
      const kroStatus s = m.Slot<crl::CrlStringFn>(slot)(h, &out);
      EXPECT_EQ(out, "");
      return s;
    };
  };
  struct Case {
    size_t slot;
    Call call;
    kroStatus expected;
  };
  // Slot 7 alone answers KRO_E_NO_VALUE here; the others refuse as arguments. The text form of the
  // window (13) gives KRO_E_INVALID_ARG on these handles but KRO_E_NO_VALUE after a failed decode.
  const Case cases[] = {
      {6, bytes(6), KRO_E_INVALID_ARG},
      {7, twin(7), KRO_E_NO_VALUE},
      {8, bytes(8), KRO_E_INVALID_ARG},
      {9, twin(9), KRO_E_INVALID_ARG},
      {10,
       [&m](int32_t h) {
         TextTuple* list = nullptr;
         // The count is seeded with 3, but only the status is compared for this slot.
         int32_t count = 3;
         return m.Slot<crl::CrlNameListFn>(10)(h, &list, &count);
       },
       KRO_E_INVALID_ARG},
      {11, twin(11), KRO_E_INVALID_ARG},
      {12,
       [&m](int32_t h) {
         std::string text;
         return m.XmlWindow(h, 0, 9, &text);
       },
       KRO_E_INVALID_ARG},
      {13,
       [&m](int32_t h) {
         std::string text;
         return m.XmlWindowStr(h, 0, 9, &text);
       },
       KRO_E_INVALID_ARG},
      {14,
       [&m](int32_t h) {
         std::string text;
         return m.XmlForSerial(h, "\x05", &text);
       },
       KRO_E_INVALID_ARG},
      {15,
       [&m](int32_t h) {
         std::string text;
         return m.XmlForSerialStr(h, "\x05", &text);
       },
       KRO_E_INVALID_ARG},
      {16,
       [&m](int32_t h) {
         std::vector<std::string> answer;
         return m.CheckSerial(h, "", "\x05", &answer);
       },
       KRO_E_INVALID_ARG},
      {17,
       [&m](int32_t h) {
         std::vector<std::string> info;
         return m.NumberInfo(h, &info);
       },
       KRO_E_INVALID_ARG},
      {18, bytes(18), KRO_E_INVALID_ARG},
      {19, twin(19), KRO_E_INVALID_ARG},
      {20,
       [&m](int32_t h) {
         std::string oid, value;
         bool spareEmpty = false;
         return m.Signature(h, &oid, &value, &spareEmpty);
       },
       KRO_E_INVALID_ARG},
      {21,
       [&m](int32_t h) {
         std::string a = "x", b = "x", c = "x";
         return m.Slot<crl::CrlSignatureStrFn>(21)(h, &a, &b, &c);
       },
       KRO_E_INVALID_ARG},
      {22, bytes(22), KRO_E_INVALID_ARG},
      {23, twin(23), KRO_E_INVALID_ARG},
      {24, twin(24), KRO_E_INVALID_ARG},
      {25, bytes(25), KRO_E_INVALID_ARG},
      {26, twin(26), KRO_E_INVALID_ARG},
      {27, bytes(27), KRO_E_INVALID_ARG},
      {28,
       [&m](int32_t h) {
         // Seeded with 9 to show a refused call writes 0.
         uint32_t id = 9;
         const kroStatus s = m.Identity(h, &id);
         EXPECT_EQ(id, 0u);
         return s;
       },
       KRO_E_INVALID_ARG},
      {29, twin(29), KRO_E_INVALID_ARG},
      {30,
       [&m](int32_t h) {
         std::string value;
         return m.Extension(h, "2.5.29.20", &value);
       },
       KRO_E_INVALID_ARG},
  };
  // Opened but never decoded. Each slot is called on this handle and on the unknown handle, and
  // both must give the same status.
  const Handle undecoded(SmallCrl());
  ASSERT_EQ(undecoded.open(), KRO_OK);
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(0x7FFF0001), c.expected) << "unknown handle, slot " << c.slot;
    EXPECT_EQ(c.call(undecoded.get()), c.expected) << "undecoded handle, slot " << c.slot;
  }
}

// An empty issuer with length 0 is accepted, so the first three cases fail on the serial alone. A
// zero serial length is refused even when the pointer is set.
TEST(CrlArgumentsTest, SerialAndIssuerInputsAreChecked) {
  const Handle h(SmallCrl());
  ASSERT_EQ(h.Decode(), KRO_OK);
  const auto check = Module().Slot<crl::CrlCheckSerialFn>(crl::kSlotCheckSerial);
  const auto xml = Module().Slot<crl::CrlXmlSerialStrFn>(crl::kSlotGetXmlForSerialStr);
  struct Case {
    const char* name;
    const char* issuer;
    int32_t issuerLength;
    const char* serial;
    int32_t serialLength;
  };
  const Case cases[] = {
      {"empty serial", "", 0, "\x05", 0},
      {"negative serial length", "", 0, "\x05", -1},
      {"null serial with a length", "", 0, nullptr, 1},
      {"negative issuer length", "x", -2, "\x05", 1},
      {"null issuer with a length", nullptr, 3, "\x05", 1},
  };
  for (const Case& c : cases) {
    // count 5 and a fake non-null pointer show that a refusal resets the list to {0, nullptr}. The
    // cases never dereference them.
    ByteStringList out{5, reinterpret_cast<ByteString*>(1)};
    EXPECT_EQ(check(h.get(), c.issuer, c.issuerLength, c.serial, c.serialLength, &out),
              KRO_E_INVALID_ARG)
        << c.name;
    EXPECT_EQ(out.count, 0) << c.name;
    EXPECT_EQ(out.items, nullptr) << c.name;
    // Only the serial-only cases also test the text slot, since that slot takes no issuer.
    if (c.issuerLength == 0) {
      std::string text = "stale";
      EXPECT_EQ(xml(h.get(), &text, c.serial, c.serialLength), KRO_E_INVALID_ARG) << c.name;
      EXPECT_EQ(text, "") << c.name;
    }
  }
  // A null output list is refused even with valid issuer and serial.
  EXPECT_EQ(check(h.get(), "", 0, "\x05", 1, nullptr), KRO_E_INVALID_ARG);
}

}  // namespace
}  // namespace crltest
