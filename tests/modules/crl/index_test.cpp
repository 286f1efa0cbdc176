// RevokedSerialIndex against a brute-force map of random serial sets, and the
// folding rules on small cases.
#include "modules/crl/index/revoked_serial_index.h"
#include "tests/modules/crl/serial_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace crl {
namespace {

SerialKey KeyOf(const std::string& serial) {
  SerialKey key;
  key.Set(serial);
  return key;
}

RevokedSerialIndex BuildIndex(const std::vector<Revoked>& list, uint32_t* total) {
  RevokedSerialIndex index;
  for (const Revoked& r : list) index.Add(KeyOf(r.serial), SerialRange{r.time, r.reason, 0});
  *total = index.Finish();
  return index;
}

// Every member of `list` hits with its first entry's time and reason, its
// neighbours that are not members miss, and the ranges expand to the set in
// key order.
void ExpectAgreesWithBruteForce(const std::vector<Revoked>& list, const std::string& label) {
  std::map<std::string, const Revoked*> first;  // serial -> first entry
  for (const Revoked& r : list) first.emplace(r.serial, &r);

  uint32_t total = 0;
  const RevokedSerialIndex index = BuildIndex(list, &total);
  ASSERT_EQ(total, first.size()) << label;

  // Every member hits with its own time and reason.
  for (const auto& [serial, entry] : first) {
    size_t at = 0;
    uint32_t offset = 0;
    ASSERT_TRUE(index.Find(KeyOf(serial), &at, &offset))
        << label << " serial " << Hex(serial);
    const RevokedSerialIndex::Entry hit = index.At(at);
    EXPECT_EQ(hit.range.revocationTime, entry->time) << label;
    EXPECT_EQ(hit.range.reason, entry->reason) << label;
    EXPECT_EQ(SerialKeyToHex(hit.key, offset), Hex(serial)) << label;
  }

  // Neighbours and random values that are not members miss.
  for (const auto& [serial, entry] : first) {
    for (int delta : {-1, 1}) {
      std::string other = serial;
      if (serial.size() <= 15) {
        Int v = static_cast<int8_t>(serial[0]);
        for (size_t k = 1; k < serial.size(); ++k) v = v * 256 + static_cast<uint8_t>(serial[k]);
        other = Encode(v + delta);
      } else {
        other.back() = static_cast<char>(static_cast<uint8_t>(other.back()) + delta);
      }
      if (first.count(other) != 0) continue;
      EXPECT_FALSE(index.Find(KeyOf(other), nullptr, nullptr))
          << label << " serial " << Hex(other);
    }
  }

  // The ranges expand to the set in key order.
  std::vector<std::pair<std::pair<uint32_t, std::string>, std::string>> expected;
  for (const auto& [serial, entry] : first) expected.push_back({OrderOf(serial), Hex(serial)});
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listed;
  for (size_t r = 0; r < index.Size(); ++r) {
    const RevokedSerialIndex::Entry e = index.At(r);
    for (uint32_t i = 0; i <= e.range.count; ++i) listed.push_back(SerialKeyToHex(e.key, i));
  }
  ASSERT_EQ(listed.size(), expected.size()) << label;
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i], expected[i].second) << label << " position " << i;
  }
}

TEST(RevokedSerialIndexTest, AgreesWithBruteForceOnRandomSets) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    std::mt19937_64 rng(seed);
    ExpectAgreesWithBruteForce(RandomList(rng), "seed " + std::to_string(seed));
  }
}

// Lists in rising key order are folded while they are added; an entry out
// of order (a later duplicate, a lower serial) turns that back, and the
// answers stay those of the unordered build.
TEST(RevokedSerialIndexTest, AgreesWithBruteForceOnRisingLists) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    std::mt19937_64 rng(seed);
    std::vector<Revoked> list = RandomList(rng);
    std::stable_sort(list.begin(), list.end(), [](const Revoked& a, const Revoked& b) {
      return OrderOf(a.serial) < OrderOf(b.serial);
    });
    const std::string label = "seed " + std::to_string(seed);
    ExpectAgreesWithBruteForce(list, label + " in key order");

    std::vector<Revoked> rising;
    for (const Revoked& r : list) {
      if (rising.empty() || OrderOf(rising.back().serial) < OrderOf(r.serial)) rising.push_back(r);
    }
    ExpectAgreesWithBruteForce(rising, label + " strictly rising");
    if (rising.empty()) continue;

    std::vector<Revoked> duplicate = rising;
    const Revoked& again = rising[rng() % rising.size()];
    duplicate.push_back({again.serial, "991231235959Z", static_cast<uint8_t>(again.reason ^ 1)});
    ExpectAgreesWithBruteForce(duplicate, label + " then a duplicate");

    std::vector<Revoked> lower(rising.begin() + 1, rising.end());
    lower.push_back(rising.front());
    lower.insert(lower.end(), rising.begin() + 1, rising.end());
    ExpectAgreesWithBruteForce(lower, label + " then a lower serial and the list again");
  }
}

TEST(RevokedSerialIndexTest, FoldsOnlyRunsWithOneTimeAndReason) {
  struct Case {
    const char* name;
    std::vector<Revoked> list;
    size_t ranges;
  };
  const std::string t0 = "230101100000Z";
  const Case cases[] = {
      {"one entry", {{"\x05", t0, kNoReason}}, 1},
      {"a batch folds", {{"\x05", t0, 1}, {"\x06", t0, 1}, {"\x07", t0, 1}}, 1},
      {"minutes apart stay apart",
       {{"\x05", "230101100000Z", 1}, {"\x06", "230101100200Z", 1}, {"\x07", "230101100400Z", 1}},
       3},
      {"another reason stays apart", {{"\x05", t0, 1}, {"\x06", t0, 6}}, 2},
      {"no time never folds", {{"\x05", "", kNoReason}, {"\x06", "", kNoReason}}, 2},
      {"an unusable time never folds", {{"\x05", "x", kNoReason}, {"\x06", "x", kNoReason}}, 2},
      {"a gap stays apart", {{"\x05", t0, 1}, {"\x07", t0, 1}}, 2},
      {"other prefixes stay apart",
       {{std::string("\x01\x00\x00\x00\x05", 5), t0, 1}, {std::string("\x02\x00\x00\x00\x06", 5), t0, 1}},
       2},
      {"across 7FFFFFFF and -2^31",
       {{std::string("\x7F\xFF\xFF\xFF", 4), t0, 1}, {std::string("\x80\x00\x00\x00", 4), t0, 1}},
       1},
  };
  for (const Case& c : cases) {
    uint32_t total = 0;
    const RevokedSerialIndex index = BuildIndex(c.list, &total);
    EXPECT_EQ(index.Size(), c.ranges) << c.name;
    EXPECT_EQ(total, c.list.size()) << c.name;
  }
}

TEST(RevokedSerialIndexTest, DuplicateKeepsTheFirstEntry) {
  uint32_t total = 0;
  const RevokedSerialIndex index = BuildIndex(
      {{"\x05", "230101100000Z", 1}, {"\x05", "240101100000Z", 6}, {"\x04", "230101100000Z", 1}},
      &total);
  EXPECT_EQ(total, 2u);
  size_t at = 0;
  ASSERT_TRUE(index.Find(KeyOf("\x05"), &at, nullptr));
  EXPECT_EQ(index.At(at).range.revocationTime, "230101100000Z");
  EXPECT_EQ(index.At(at).range.reason, 1);
}

TEST(RevokedSerialIndexTest, LookupsOutsideTheRangesMiss) {
  uint32_t total = 0;
  const RevokedSerialIndex index = BuildIndex(
      {{"\x05", "230101100000Z", 1}, {"\x06", "230101100000Z", 1},
       {std::string("\x01\x00\x00\x00\x05", 5), "230101100000Z", 1}},
      &total);
  EXPECT_FALSE(index.Find(KeyOf("\x04"), nullptr, nullptr));  // below every key
  EXPECT_FALSE(index.Find(KeyOf("\x07"), nullptr, nullptr));  // just past the range
  EXPECT_FALSE(index.Find(KeyOf(std::string("\x01\x00\x00\x00\x06", 5)), nullptr, nullptr));
  uint32_t offset = 9;
  // 01 00 00 00 05 sorts between 05 and 06 (low word first), so the two do
  // not fold: 06 is the first serial of its own range.
  ASSERT_TRUE(index.Find(KeyOf("\x06"), nullptr, &offset));
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(index.Size(), 3u);

  RevokedSerialIndex empty;
  EXPECT_EQ(empty.Finish(), 0u);
  EXPECT_TRUE(empty.Empty());
  EXPECT_FALSE(empty.Find(KeyOf("\x05"), nullptr, nullptr));
}

// Prefixes that agree in their first four octets (or differ only in zero
// padding) are ordered by their full bytes; the build sorts by low word and
// those four octets first. The same serials in key order, reversed, and
// shuffled, with runs under each prefix that fold.
TEST(RevokedSerialIndexTest, OrdersPrefixesSharingTheirFirstFourOctets) {
  const std::string prefixes[] = {
      std::string("\x01", 1),
      std::string("\x01\x00", 2),
      std::string("\x01\x00\x00", 3),
      std::string("\x01\x00\x00\x00", 4),
      std::string("\x01\x00\x00\x00\x00", 5),
      std::string("\x01\x00\x00\x00\x01", 5),
      std::string("\x01\x00\x00\x00\x00\x00\x07", 7),
      std::string("\x01\x02\x03\x04\x05", 5),
      std::string("\x01\x02\x03\x04\x06", 5),
      std::string("\x01\x02\x03\x05", 4),
      std::string("\x00\xFF", 2),
      std::string("\x7F\xFF\xFF\xFF\xFF\xFF", 6),
  };
  const uint32_t lows[] = {5, 6, 7, 0x80000000u, 0xFFFFFFFFu};
  std::vector<Revoked> list;
  for (const std::string& prefix : prefixes) {
    for (uint32_t low : lows) {
      std::string serial = prefix;
      for (int shift = 24; shift >= 0; shift -= 8) serial.push_back(static_cast<char>(low >> shift));
      list.push_back({serial, "230101100000Z", 1});
    }
  }
  std::sort(list.begin(), list.end(), [](const Revoked& a, const Revoked& b) {
    return OrderOf(a.serial) < OrderOf(b.serial);
  });
  ExpectAgreesWithBruteForce(list, "key order");
  // Sorted by low word already, the prefixes reversed inside each.
  std::vector<Revoked> lowOrder = list;
  std::stable_sort(lowOrder.begin(), lowOrder.end(), [](const Revoked& a, const Revoked& b) {
    return OrderOf(b.serial).second < OrderOf(a.serial).second;
  });
  std::stable_sort(lowOrder.begin(), lowOrder.end(), [](const Revoked& a, const Revoked& b) {
    return OrderOf(a.serial).first < OrderOf(b.serial).first;
  });
  ExpectAgreesWithBruteForce(lowOrder, "low words in order, prefixes reversed");
  std::vector<Revoked> reversed(list.rbegin(), list.rend());
  ExpectAgreesWithBruteForce(reversed, "reversed");
  std::mt19937_64 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<Revoked> shuffled = list;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    ExpectAgreesWithBruteForce(shuffled, "shuffled " + std::to_string(round));
  }
}

}  // namespace
}  // namespace crl
