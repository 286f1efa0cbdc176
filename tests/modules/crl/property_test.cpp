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
  const size_t at = xml.find("\n<EntriesTotal");
  return at == std::string::npos ? std::string() : xml.substr(at);
}

// A large list is read from its bytes, a list smaller than some other part
// of the CRL from the parse tree's nodes. Both give the same index: the
// same CRLs, once with an issuer that outweighs the list.
TEST(CrlPropertyTest, ByteAndNodeReadingsAgree) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::mt19937_64 rng(seed * 7919);
    const std::vector<Revoked> list = crl::RandomList(rng);
    CrlSpec spec;
    for (const Revoked& r : list) {
      spec.revoked.push_back({r.serial, r.time, !r.time.empty(),
                              r.reason == 0xFF ? -1 : static_cast<int>(r.reason)});
    }
    const Handle bytes(BuildCrl(spec));
    CrlSpec heavy = spec;
    const std::string filler(BuildCrl(spec).size() + 100, 'x');
    heavy.issuer = Tlv(0x30, Tlv(0x31, Tlv(0x30, Oid("2.5.4.13") + Tlv(0x0C, filler))) +
                                 Tlv(0x31, Tlv(0x30, Oid("2.5.4.3") + Tlv(0x0C, "Test CA"))));
    const Handle nodes(BuildCrl(heavy));
    ASSERT_EQ(bytes.Decode(), KRO_OK) << "seed " << seed;
    ASSERT_EQ(nodes.Decode(), KRO_OK) << "seed " << seed;
    EXPECT_EQ(EntriesPart(bytes.Window(0, 0xFFFFFFFFu)), EntriesPart(nodes.Window(0, 0xFFFFFFFFu)))
        << "seed " << seed;
  }
}

TEST(CrlPropertyTest, RandomSetsAgreeWithBruteForce) {
  const char* kReasonNames[] = {"unspecified", "keyCompromise", "cACompromise",
                                "affiliationChanged", "superseded", "cessationOfOperation",
                                "certificateHold", "", "removeFromCRL"};
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(seed);
    const std::vector<Revoked> list = crl::RandomList(rng);
    CrlSpec spec;
    std::map<std::string, const Revoked*> first;
    for (const Revoked& r : list) {
      first.emplace(r.serial, &r);
      spec.revoked.push_back({r.serial, r.time, !r.time.empty(),
                              r.reason == 0xFF ? -1 : static_cast<int>(r.reason)});
    }
    const Handle h(BuildCrl(spec));
    ASSERT_EQ(h.Decode(), KRO_OK) << "seed " << seed;
    std::string issuerDer;
    Module().Bytes(crl::kSlotGetIssuerDer, h.get(), &issuerDer);
    const std::string issuer = krohost::IssuerMatchText(issuerDer);

    for (const auto& [serial, entry] : first) {
      std::vector<std::string> answer;
      ASSERT_EQ(Module().CheckSerial(h.get(), issuer, serial, &answer), KRO_OK)
          << "seed " << seed << " serial " << crl::Hex(serial);
      ASSERT_EQ(answer.size(), 6u);
      EXPECT_EQ(answer[3], crl::Hex(serial)) << "seed " << seed;
      EXPECT_EQ(answer[4], entry->time) << "seed " << seed;
      // An entry without revocationDate is malformed: its extensions are not
      // where the reason is read (the third element), so it has none.
      const uint8_t reason = entry->time.empty() ? 0xFF : entry->reason;
      EXPECT_EQ(answer[5], reason < 9 ? kReasonNames[reason] : "") << "seed " << seed;
      for (int delta : {-1, 1}) {
        const std::string other = crl::Neighbour(serial, delta);
        if (first.count(other) != 0) continue;
        EXPECT_EQ(Module().CheckSerial(h.get(), issuer, other, &answer), KRO_E_NO_VALUE)
            << "seed " << seed << " serial " << crl::Hex(other);
      }
    }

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
    EXPECT_NE(xml.find("<EntriesTotal val=\"" + std::to_string(first.size()) + "\"/>"),
              std::string::npos)
        << "seed " << seed;
  }
}

}  // namespace
}  // namespace crltest
