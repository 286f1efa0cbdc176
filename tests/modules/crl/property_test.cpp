// Random serial sets built into CRLs and read back through the module,
// against a brute-force map: every member is revoked with its own time and
// reason, non-members are not, the window 0..max lists the set in key order
// and the total is the number of distinct serials.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/modules/crl/crl_der_builder.h"
#include "tests/modules/crl/crl_test_support.h"
#include "tests/modules/crl/serial_sets.h"

namespace crltest {
namespace {

using crl::Revoked;

// Collects the val attribute of every SerNumbHex element in document order; each search restarts
// one byte past the previous match, and a value runs to the next double quote.
std::vector<std::string> ListedHex(const std::string& xml) {
  std::vector<std::string> out;
  const std::string key = "<SerNumbHex val=\"";
  for (size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
    const size_t begin = at + key.size();
    out.push_back(xml.substr(begin, xml.find('"', begin) - begin));
  }
  return out;
}

// The part of the view after the header: the total and the entries.
std::string EntriesPart(const std::string& xml) {
  // Starting at the newline before EntriesTotal drops the header, whose issuer differs between the
  // two CRLs being compared; a view without EntriesTotal yields an empty string, so two such views
  // compare equal.
  const size_t at = xml.find("\n<EntriesTotal");
  return at == std::string::npos ? std::string() : xml.substr(at);
}

// A large list is read from its bytes, a list smaller than some other part
// of the CRL from the parse tree's nodes. Both give the same index: the
// same CRLs, once with an issuer that outweighs the list.
TEST(CrlPropertyTest, ByteAndNodeReadingsAgree) {
  // Multiplying the seed by 7919 draws lists other than the seeds 1 to 60 used by the brute-force
  // test below.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::mt19937_64 rng(seed * 7919);
    const std::vector<Revoked> list = crl::RandomList(rng);
    CrlSpec spec;
    for (const Revoked& r : list) {
      // An empty time clears the revocation-date flag, and a reason of 0xFF is passed to the
      // builder as -1; any other reason is passed as its number.
      spec.revoked.push_back({r.serial, r.time, !r.time.empty(),
                              r.reason == 0xFF ? -1 : static_cast<int>(r.reason)});
    }
    const Handle bytes(BuildCrl(spec));
    CrlSpec heavy = spec;
    const std::string filler(BuildCrl(spec).size() + 100, 'x');
    heavy.issuer = Tlv(0x30, Tlv(0x31, Tlv(0x30, Oid("2.5.4.13") + Tlv(0x0C, filler))) +
                                 Tlv(0x31, Tlv(0x30, Oid("2.5.4.3") + Tlv(0x0C, "Test CA"))));
    const Handle nodes(BuildCrl(heavy));
    // Both CRLs must decode before their views can be compared. The window 0 to 0xFFFFFFFF spans
    // every entry.
    ASSERT_EQ(bytes.Decode(), KRO_OK) << "seed " << seed;
    ASSERT_EQ(nodes.Decode(), KRO_OK) << "seed " << seed;
    EXPECT_EQ(EntriesPart(bytes.Window(0, 0xFFFFFFFFu)), EntriesPart(nodes.Window(0, 0xFFFFFFFFu)))
        << "seed " << seed;
  }
}

// Odd and malformed entries after sixty good ones, once in a list read from
// its bytes and once (the issuer outweighing the list) from the nodes: the
// same decode status and the same entries, whatever the entry holds.
TEST(CrlPropertyTest, OddEntriesReadFromBytesAsFromNodes) {
  const std::string date = Tlv(0x17, "230101100000Z");
  const std::string serial = Tlv(0x02, "\x05");
  // Builds an entry with serial 5, the UTCTime date and a third-element SEQUENCE that wraps the
  // given extension bytes.
  auto entry = [&](const std::string& extensions) {
    return Tlv(0x30, serial + date + Tlv(0x30, extensions));
  };
  // An OCTET STRING wrapping `value`, under the reason OID.
  auto reasonValue = [](const std::string& value) { return Extension("2.5.29.21", value); };
  // Takes the identifier as raw bytes rather than an OID, so cases can put a wrong tag or a
  // malformed encoding where the OID belongs, with the value in an OCTET STRING.
  auto rawExtension = [](const std::string& id, const std::string& value) {
    return Tlv(0x30, id + Tlv(0x04, value));
  };
  // INTEGER 1 wrapped in 70 SEQUENCEs, for the case named after nesting past the cap.
  std::string deep = Tlv(0x02, "\x01");
  for (int i = 0; i < 70; ++i) deep = Tlv(0x30, deep);
  const struct {
    const char* name;
    std::string odd;
  } cases[] = {
      {"serial with a wrong tag", Tlv(0x30, Tlv(0x04, "\x05") + date)},
      {"constructed serial", Tlv(0x30, Tlv(0x22, Tlv(0x02, "\x05")) + date)},
      {"empty entry", Tlv(0x30, "")},
      {"serial only", Tlv(0x30, serial)},
      {"date with a wrong tag", Tlv(0x30, serial + Tlv(0x04, "230101100000Z"))},
      {"GeneralizedTime date", Tlv(0x30, serial + Tlv(0x18, "20230101100000Z"))},
      {"a fourth element", Tlv(0x30, serial + date + Tlv(0x30, "") + Tlv(0x02, "\x01"))},
      {"reason", entry(reasonValue(Tlv(0x0A, "\x01")))},
      {"critical reason", entry(Extension("2.5.29.21", Tlv(0x0A, "\x05"), true))},
      {"reason after another extension",
       entry(Extension("2.5.29.24", Tlv(0x18, "20230101000000Z")) +
             reasonValue(Tlv(0x0A, "\x03")))},
      {"reason OID as a UTF8String",
       entry(rawExtension(Tlv(0x0C, "2.5.29.21"), Tlv(0x0A, "\x01")))},
      {"reason value as INTEGER", entry(reasonValue(Tlv(0x02, "\x01")))},
      {"reason value with trailing octets",
       entry(reasonValue(Tlv(0x0A, "\x01") + std::string(1, '\0')))},
      {"reason value truncated", entry(reasonValue(std::string("\x0A\x02\x01", 3)))},
      {"empty reason value", entry(reasonValue(""))},
      {"empty ENUMERATED", entry(reasonValue(Tlv(0x0A, "")))},
      {"long-form reason length", entry(reasonValue(std::string("\x0A\x81\x01\x06", 4)))},
      {"indefinite reason value", entry(reasonValue(std::string("\x0A\x80\x00\x00", 4)))},
      {"extnValue an OID itself", entry(Tlv(0x30, Oid("2.5.29.21") + Oid("1.2")))},
      {"reason value constructed", entry(Tlv(0x30, Oid("2.5.29.21") + Tlv(0x24, "")))},
      {"extension without value", entry(Tlv(0x30, Oid("2.5.29.21")))},
      {"primitive extension", entry(Tlv(0x04, "x"))},
      {"two-byte tag in an entry", Tlv(0x30, serial + date + std::string("\x5F\x20\x01\x41", 4))},
      {"high tag number in an entry", Tlv(0x30, serial + date + std::string("\x1F\x01\x00", 3))},
      {"long-form lengths with leading zeros",
       std::string("\x30\x83\x00\x00", 4) + std::string(1, static_cast<char>(19)) +
           std::string("\x02\x81\x01\x05", 4) + date},
      {"entry longer than the list", std::string("\x30\x10", 2) + serial},
      {"length above INT32_MAX", std::string("\x30\x84\x80\x00\x00\x00", 6) + serial},
      {"eight length octets", std::string("\x30\x88\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)},
      {"nine length octets", std::string("\x30\x89\x00\x00\x00\x00\x00\x00\x00\x00\x03", 11)},
      {"nested past the cap", Tlv(0x30, serial + date + deep)},
      {"malformed OID inside extensions", entry(rawExtension(Tlv(0x06, "\x2A\x80"), ""))},
      {"non-minimal OID", entry(rawExtension(Tlv(0x06, "\x80\x55\x1D\x15"), Tlv(0x0A, "\x01")))},
      {"NULL with content in an entry", Tlv(0x30, serial + date + Tlv(0x05, "x"))},
      {"empty NULL in an entry", Tlv(0x30, serial + date + Tlv(0x05, ""))},
  };
  // For every case, 60 well-formed entries with two-byte serials 0x10,i come first, and the odd
  // bytes are appended last. Even i carry reason 1 and odd i carry -1, so the good part mixes
  // entries with and without a reason.
  for (const auto& c : cases) {
    std::string entries;
    for (int i = 0; i < 60; ++i) {
      entries += RevokedEntry({std::string(1, '\x10') + std::string(1, static_cast<char>(i)),
                               "230101100000Z", true, i % 2 == 0 ? 1 : -1});
    }
    // `c.odd` is appended as raw bytes, not built through RevokedEntry, so malformed lengths and
    // tags reach the CRL unchanged.
    entries += c.odd;
    CrlSpec spec;
    const Handle bytes(BuildCrl(spec, entries));
    CrlSpec heavy;
    const std::string filler(entries.size() + 100, 'x');
    heavy.issuer = Tlv(0x30, Tlv(0x31, Tlv(0x30, Oid("2.5.4.13") + Tlv(0x0C, filler))) +
                                 Tlv(0x31, Tlv(0x30, Oid("2.5.4.3") + Tlv(0x0C, "Test CA"))));
    const Handle nodes(BuildCrl(heavy, entries));
    // Only opening must succeed. The decode status may be an error for a malformed entry, but the
    // byte and node readings must return the same status and the same entries.
    ASSERT_EQ(bytes.open(), KRO_OK) << c.name;
    ASSERT_EQ(nodes.open(), KRO_OK) << c.name;
    EXPECT_EQ(bytes.Decode(), nodes.Decode()) << c.name;
    EXPECT_EQ(EntriesPart(bytes.Window(0, 0xFFFFFFFFu)), EntriesPart(nodes.Window(0, 0xFFFFFFFFu)))
        << c.name;
  }
}

TEST(CrlPropertyTest, RandomSetsAgreeWithBruteForce) {
  // Indexed by reason number 0 to 8. Number 7 has the empty name, and any reason of 9 or more,
  // including 0xFF, is expected to give an empty name.
  const char* kReasonNames[] = {"unspecified", "keyCompromise", "cACompromise",
                                "affiliationChanged", "superseded", "cessationOfOperation",
                                "certificateHold", "", "removeFromCRL"};
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(seed);
    const std::vector<Revoked> list = crl::RandomList(rng);
    CrlSpec spec;
    // emplace leaves an existing key untouched, so `first` keeps the earliest entry for each
    // serial, as the module is expected to do.
    std::map<std::string, const Revoked*> first;
    for (const Revoked& r : list) {
      first.emplace(r.serial, &r);
      spec.revoked.push_back({r.serial, r.time, !r.time.empty(),
                              r.reason == 0xFF ? -1 : static_cast<int>(r.reason)});
    }
    const Handle h(BuildCrl(spec));
    ASSERT_EQ(h.Decode(), KRO_OK) << "seed " << seed;
    // The issuer is read back from the decoded CRL and turned into match text, so CheckSerial is
    // asked about the issuer this CRL really carries.
    std::string issuerDer;
    Module().Bytes(crl::kSlotGetIssuerDer, h.get(), &issuerDer);
    const std::string issuer = krohost::IssuerMatchText(issuerDer);

    for (const auto& [serial, entry] : first) {
      std::vector<std::string> answer;
      ASSERT_EQ(Module().CheckSerial(h.get(), issuer, serial, &answer), KRO_OK)
          << "seed " << seed << " serial " << crl::Hex(serial);
      // The answer holds six fields. The checks use the last three: the serial in hex, the
      // revocation time and the reason name.
      ASSERT_EQ(answer.size(), 6u);
      EXPECT_EQ(answer[3], crl::Hex(serial)) << "seed " << seed;
      EXPECT_EQ(answer[4], entry->time) << "seed " << seed;
      // An entry without revocationDate is malformed: its extensions are not
      // where the reason is read (the third element), so it has none.
      const uint8_t reason = entry->time.empty() ? 0xFF : entry->reason;
      EXPECT_EQ(answer[5], reason < 9 ? kReasonNames[reason] : "") << "seed " << seed;
      for (int delta : {-1, 1}) {
        // A neighbour at -1 or +1 that is itself a member is skipped; every other neighbour must
        // give KRO_E_NO_VALUE.
        const std::string other = crl::Neighbour(serial, delta);
        if (first.count(other) != 0) continue;
        EXPECT_EQ(Module().CheckSerial(h.get(), issuer, other, &answer), KRO_E_NO_VALUE)
            << "seed " << seed << " serial " << crl::Hex(other);
      }
    }

    // Members are sorted by OrderOf first and hex second, giving the key order that the full
    // window is expected to list.
    std::vector<std::pair<std::pair<uint32_t, std::string>, std::string>> expected;
    for (const auto& [serial, entry] : first) {
      expected.push_back({crl::OrderOf(serial), crl::Hex(serial)});
    }
    std::sort(expected.begin(), expected.end());
    const std::string xml = h.Window(0, 0xFFFFFFFFu);
    const std::vector<std::string> listed = ListedHex(xml);
    ASSERT_EQ(listed.size(), expected.size()) << "seed " << seed;
    for (size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i], expected[i].second) << "seed " << seed << " position " << i;
    }
    // The total must equal the number of distinct serials, not the number of entries, since
    // duplicates appear only once in `first`.
    EXPECT_NE(xml.find("<EntriesTotal val=\"" + std::to_string(first.size()) + "\"/>"),
              std::string::npos)
        << "seed " << seed;
  }
}

}  // namespace
}  // namespace crltest
