// RevokedSerialIndex against a brute-force map of random serial sets, and the
// folding rules on small cases.
#include "modules/crl/index/revoked_serial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace crl {
namespace {

using Int = __int128;

// Shortest two's-complement octets of a value (a DER INTEGER's content).
std::string Encode(Int v) {
  std::string out;
  for (int i = 15; i >= 0; --i) out.push_back(static_cast<char>(static_cast<uint8_t>(v >> (8 * i))));
  size_t skip = 0;
  while (out.size() - skip >= 2) {
    const auto a = static_cast<uint8_t>(out[skip]);
    const auto b = static_cast<uint8_t>(out[skip + 1]);
    if ((a == 0 && b < 0x80) || (a == 0xFF && b >= 0x80)) {
      ++skip;
    } else {
      break;
    }
  }
  return out.substr(skip);
}

std::string Hex(const std::string& bytes) {
  static const char d[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    out.push_back(d[static_cast<uint8_t>(c) >> 4]);
    out.push_back(d[static_cast<uint8_t>(c) & 15]);
  }
  return out;
}

// The key order, computed independently of SerialKey: the low word (signed
// pattern for at most four octets) first, then the other octets.
std::pair<uint32_t, std::string> OrderOf(const std::string& serial) {
  if (serial.size() > 4) {
    uint32_t n = 0;
    for (size_t i = serial.size() - 4; i < serial.size(); ++i) n = (n << 8) | static_cast<uint8_t>(serial[i]);
    return {n, serial.substr(0, serial.size() - 4)};
  }
  int64_t v = static_cast<int8_t>(serial[0]);
  for (size_t i = 1; i < serial.size(); ++i) v = v * 256 + static_cast<uint8_t>(serial[i]);
  return {static_cast<uint32_t>(v), std::string()};
}

struct Revoked {
  std::string serial;
  std::string time;
  uint8_t reason;
};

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

// A random serial list: random octet strings of 1 to 20 octets, runs across
// the 32-bit boundaries, equal low words under different prefixes, negative
// values, duplicates, and a few times and reasons.
std::vector<Revoked> RandomList(std::mt19937_64& rng) {
  const std::string times[] = {"230101100000Z", "230101100200Z", "", "20230101100000Z", "bad"};
  const uint8_t reasons[] = {kNoReason, 1, 6, 8};
  auto pickTime = [&] { return times[rng() % 5]; };
  auto pickReason = [&] { return reasons[rng() % 4]; };
  std::vector<Revoked> list;
  const int batches = 1 + static_cast<int>(rng() % 8);
  for (int b = 0; b < batches; ++b) {
    switch (rng() % 5) {
      case 0: {  // random octets, made shortest
        for (int i = 0, n = 1 + static_cast<int>(rng() % 30); i < n; ++i) {
          std::string s(1 + rng() % 20, '\0');
          for (char& c : s) c = static_cast<char>(rng());
          Int v = 0;
          if (s.size() <= 15) {
            v = static_cast<int8_t>(s[0]);
            for (size_t k = 1; k < s.size(); ++k) v = v * 256 + static_cast<uint8_t>(s[k]);
            s = Encode(v);
          } else if ((static_cast<uint8_t>(s[0]) == 0 && static_cast<uint8_t>(s[1]) < 0x80) ||
                     (static_cast<uint8_t>(s[0]) == 0xFF && static_cast<uint8_t>(s[1]) >= 0x80)) {
            s[0] = 0x11;
          }
          list.push_back({s, pickTime(), pickReason()});
        }
        break;
      }
      case 1: {  // a run across a boundary, often with one time and reason
        const Int bases[] = {0x7FFFFFF0, 0xFFFFFFF0, -10, -Int(0x80000005), (Int(1) << 40) - 6,
                             (Int(5) << 32) - 3, 0};
        const Int base = bases[rng() % 7];
        const int n = 1 + static_cast<int>(rng() % 25);
        const bool same = rng() % 3 != 0;
        const std::string t = pickTime();
        const uint8_t r = pickReason();
        for (int i = 0; i < n; ++i) {
          list.push_back({Encode(base + i), same ? t : pickTime(), same ? r : pickReason()});
        }
        break;
      }
      case 2: {  // equal low words under different prefixes
        const uint32_t low = static_cast<uint32_t>(rng());
        for (int p = 1; p <= 4; ++p) {
          list.push_back({Encode((Int(p) << 32) | low), pickTime(), pickReason()});
        }
        list.push_back({Encode(Int(static_cast<int32_t>(low))), pickTime(), pickReason()});
        break;
      }
      case 3: {  // duplicates of earlier serials with other times and reasons
        for (int i = 0; i < 5 && !list.empty(); ++i) {
          list.push_back({list[rng() % list.size()].serial, pickTime(), pickReason()});
        }
        break;
      }
      default: {  // small values, negatives included
        for (int i = 0; i < 10; ++i) {
          list.push_back({Encode(static_cast<Int>(static_cast<int64_t>(rng() % 600) - 300)),
                          pickTime(), pickReason()});
        }
      }
    }
  }
  std::shuffle(list.begin(), list.end(), rng);
  return list;
}

TEST(RevokedSerialIndexTest, AgreesWithBruteForceOnRandomSets) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    std::mt19937_64 rng(seed);
    const std::vector<Revoked> list = RandomList(rng);
    std::map<std::string, const Revoked*> first;  // serial -> first entry
    for (const Revoked& r : list) first.emplace(r.serial, &r);

    uint32_t total = 0;
    const RevokedSerialIndex index = BuildIndex(list, &total);
    ASSERT_EQ(total, first.size()) << "seed " << seed;

    // Every member hits with its own time and reason.
    for (const auto& [serial, entry] : first) {
      uint32_t offset = 0;
      const RevokedSerialIndex::Entry* hit = index.Find(KeyOf(serial), &offset);
      ASSERT_NE(hit, nullptr) << "seed " << seed << " serial " << Hex(serial);
      EXPECT_EQ(hit->range.revocationTime, entry->time) << "seed " << seed;
      EXPECT_EQ(hit->range.reason, entry->reason) << "seed " << seed;
      EXPECT_EQ(SerialKeyToHex(hit->key, offset), Hex(serial)) << "seed " << seed;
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
        EXPECT_EQ(index.Find(KeyOf(other), nullptr), nullptr)
            << "seed " << seed << " serial " << Hex(other);
      }
    }

    // The ranges expand to the set in key order.
    std::vector<std::pair<std::pair<uint32_t, std::string>, std::string>> expected;
    for (const auto& [serial, entry] : first) expected.push_back({OrderOf(serial), Hex(serial)});
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> listed;
    for (const RevokedSerialIndex::Entry& e : index.Ranges()) {
      for (uint32_t i = 0; i <= e.range.count; ++i) listed.push_back(SerialKeyToHex(e.key, i));
    }
    ASSERT_EQ(listed.size(), expected.size()) << "seed " << seed;
    for (size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i], expected[i].second) << "seed " << seed << " position " << i;
    }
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
    EXPECT_EQ(index.Ranges().size(), c.ranges) << c.name;
    EXPECT_EQ(total, c.list.size()) << c.name;
  }
}

TEST(RevokedSerialIndexTest, DuplicateKeepsTheFirstEntry) {
  uint32_t total = 0;
  const RevokedSerialIndex index = BuildIndex(
      {{"\x05", "230101100000Z", 1}, {"\x05", "240101100000Z", 6}, {"\x04", "230101100000Z", 1}},
      &total);
  EXPECT_EQ(total, 2u);
  const RevokedSerialIndex::Entry* hit = index.Find(KeyOf("\x05"), nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->range.revocationTime, "230101100000Z");
  EXPECT_EQ(hit->range.reason, 1);
}

TEST(RevokedSerialIndexTest, LookupsOutsideTheRangesMiss) {
  uint32_t total = 0;
  const RevokedSerialIndex index = BuildIndex(
      {{"\x05", "230101100000Z", 1}, {"\x06", "230101100000Z", 1},
       {std::string("\x01\x00\x00\x00\x05", 5), "230101100000Z", 1}},
      &total);
  EXPECT_EQ(index.Find(KeyOf("\x04"), nullptr), nullptr);  // below every key
  EXPECT_EQ(index.Find(KeyOf("\x07"), nullptr), nullptr);  // just past the range
  EXPECT_EQ(index.Find(KeyOf(std::string("\x01\x00\x00\x00\x06", 5)), nullptr), nullptr);
  uint32_t offset = 9;
  // 01 00 00 00 05 sorts between 05 and 06 (low word first), so the two do
  // not fold: 06 is the first serial of its own range.
  ASSERT_NE(index.Find(KeyOf("\x06"), &offset), nullptr);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(index.Ranges().size(), 3u);

  RevokedSerialIndex empty;
  EXPECT_EQ(empty.Finish(), 0u);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Find(KeyOf("\x05"), nullptr), nullptr);
}

}  // namespace
}  // namespace crl
