// CkroInternalCIFManager1_1 over the stand-in host: keys, the duplicate rule,
// the decoder's outcomes, the hash provider's calls and the time text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "modules/cardinfo/manager/cif_manager.h"
#include "modules/cardinfo/model/card_info.h"
#include "tests/fakes/cardinfo/cardinfo_host.h"

namespace {

using cardinfo::CardInfoRef;
using cardinfo::CkroInternalCIFManager1_1;
using krofake::CardInfoScript;
using krofake::CardInfoWithId;
using krofake::Sha1Hex;

// Seconds reported by FixedClock; the fixture resets it to kEndOf2012 for every test, which is why
// AddDecoded hashes the time text "20121231235959Z" here.
int64_t g_now = 0;
// Matches the manager's clock hook: writes g_now and reports success.
bool FixedClock(int64_t* seconds) {
  *seconds = g_now;
  return true;
}
// Reports failure without writing, so no time text can be made from it.
bool BrokenClock(int64_t*) { return false; }

constexpr int64_t kEndOf2012 = 1356998399;  // 2012-12-31 23:59:59 UTC

// The file as text, so Sha1Hex is fed exactly the bytes that AddFromBytes received.
std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Builds the expected key prefix without MakeRepositoryKey: one leading zero always, two below 10,
// so 7 gives "007_", 42 gives "042_" and 100 gives "0100_". Only counters from 1 upward are passed
// in.
std::string KeyPrefix(int64_t counter) {
  return (counter < 10 ? "00" : "0") + std::to_string(counter) + "_";
}

// A skeleton with its card type identifier set directly, so AddDecoded can be tried without the
// host's decoder.
CardInfoRef DecodedWithId(const std::string& identifier) {
  CardInfoRef info = ecard::NewMember<nsiso::CkroCardInfoType>();
  info->cardType->objectIdentifier->value = identifier;
  return info;
}

class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() {
    manager.hostObject = host.hostObject();
    manager.decoderTable = host.decoderTable();
    g_now = kEndOf2012;
    manager.clock = &FixedClock;
  }

  // `hashOut` gets the local text whatever the status, so a refused addition copies back an empty
  // string.
  kroStatus Add(const std::vector<uint8_t>& bytes, std::string* hashOut = nullptr) {
    std::string hash;
    const kroStatus status = manager.AddFromBytes(bytes, hash);
    if (hashOut != nullptr) *hashOut = hash;
    return status;
  }

  // A listing failure is recorded as a test failure while the list is still returned.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    EXPECT_EQ(manager.ListKeys(keys), KRO_OK);
    return keys;
  }

  krofake::CardInfoHost host;
  CkroInternalCIFManager1_1 manager;
};

// Before each of 100 good additions, one refused addition runs, in rotation: a duplicate, a
// decoder failure, a hash Update failure and an empty identifier. Only the good ones may take a
// counter value.
TEST_F(ManagerTest, KeysCountSuccessfulAdditionsOnlyUpToTheHundredth) {
  int64_t added = 0;
  std::vector<std::string> expectedKeys;
  // `added` goes up on every pass because a failed ASSERT ends the test, so `i` and `added` stay
  // equal and the loop runs exactly 100 times.
  for (int i = 1; added < 100; ++i) {
    const auto bytes = CardInfoWithId("card-" + std::to_string(i));
    // A failure of each kind between the additions leaves the counter alone.
    switch (i % 4) {
      case 0:
        // "card-1" was stored on the first pass, and case 0 first comes up on the fourth.
        EXPECT_EQ(Add(CardInfoWithId("card-1")), KRO_E_DUPLICATE);
        break;
      case 1:
        EXPECT_EQ(Add(CardInfoScript({"status E100FFF2"})), KRO_E_DECODE);
        break;
      case 2:
        // This addition gets past decoding and the duplicate check and fails only at hashing; the
        // flag is reset at once so the good addition that follows can hash.
        host.failUpdate = KRO_E_ACCESS_DENIED;
        EXPECT_EQ(Add(CardInfoWithId("fails-" + std::to_string(i))), KRO_E_ACCESS_DENIED);
        host.failUpdate = KRO_OK;
        break;
      default:
        // An "id" directive with nothing after it leaves the identifier empty.
        EXPECT_EQ(Add(CardInfoScript({"id "})), KRO_E_NOT_INITIALISED);
    }
    std::string hash;
    ASSERT_EQ(Add(bytes, &hash), KRO_OK) << i;
    ++added;
    // The hash is the lowercase hex SHA-1 of the whole file, so the test can recompute it from the
    // bytes.
    EXPECT_EQ(hash, Sha1Hex(Text(bytes)));
    expectedKeys.push_back(KeyPrefix(added) + hash);
    EXPECT_EQ(manager.addCounter, added);
  }
  const std::vector<std::string> keys = Keys();
  ASSERT_EQ(keys.size(), 100u);
  // ListKeys returns keys in byte order, not in order of addition, so the expected list is sorted
  // before the comparison.
  std::sort(expectedKeys.begin(), expectedKeys.end());
  EXPECT_EQ(keys, expectedKeys);
  // The prefixes "001_" to "009_" sort ahead of every other prefix, and counter 1 comes first
  // among them.
  EXPECT_EQ(keys.front().substr(0, 4), "001_");
  // In byte order "0100_" comes before "010_": '0' sorts before '_'.
  auto startingWith = [&keys](const std::string& prefix) {
    return std::find_if(keys.begin(), keys.end(),
                        [&](const std::string& k) { return k.rfind(prefix, 0) == 0; });
  };
  const auto k100 = startingWith("0100_");
  const auto k10 = startingWith("010_");
  ASSERT_NE(k100, keys.end());
  ASSERT_NE(k10, keys.end());
  EXPECT_LT(k100, k10);

  // Clearing keeps the counter going.
  EXPECT_EQ(manager.Clear(), KRO_OK);
  // Clear empties the store but leaves addCounter where it was.
  EXPECT_TRUE(Keys().empty());
  // Clearing also drops the stored identifiers, so the first card can be added again.
  ASSERT_EQ(Add(CardInfoWithId("card-1")), KRO_OK) << "no longer a duplicate";
  ASSERT_EQ(Keys().size(), 1u);
  // The 101st good addition: 101 is over 99, so it gets a single leading zero.
  EXPECT_EQ(Keys()[0].substr(0, 5), "0101_");
}

TEST_F(ManagerTest, FirstKeyAgainstSha1sum) {
  // printf 'cardinfo\nid card-1\n' | sha1sum
  std::string hash;
  ASSERT_EQ(Add(CardInfoWithId("card-1"), &hash), KRO_OK);
  EXPECT_EQ(hash, "f91f037e17c2846804f8e9d04261f15a7466d785");
  EXPECT_EQ(Keys(), std::vector<std::string>{"001_f91f037e17c2846804f8e9d04261f15a7466d785"});
  EXPECT_EQ(host.lastProvider, "Korvalis Hash Algorithm Suite");
  EXPECT_EQ(host.lastAlgorithm, "SHA-1");
}

// Same padding as KeyPrefix, also for 2^31 and for 2^53+1, which shows every digit of a large
// counter is kept.
TEST(RepositoryKeyTest, CounterFormatting) {
  struct Case {
    int64_t counter;
    const char* key;
  } const cases[] = {
      {1, "001_h"},   {9, "009_h"},   {10, "010_h"},
      {99, "099_h"},  {100, "0100_h"}, {2147483648LL, "02147483648_h"},
      {9007199254740993LL, "09007199254740993_h"},
  };
  for (const Case& c : cases) EXPECT_EQ(cardinfo::MakeRepositoryKey(c.counter, "h"), c.key);
}

// The duplicate check looks only at the card type identifier, byte by byte: the same identifier is
// refused even when the rest of the file differs, while a different letter case, a longer
// identifier or an embedded zero byte make the identifier count as new.
TEST_F(ManagerTest, DuplicateRule) {
  struct Case {
    const char* name;
    std::vector<std::string> first, second;
    kroStatus expected;
  } const cases[] = {
      {"same bytes", {"id urn:a"}, {"id urn:a"}, KRO_E_DUPLICATE},
      {"differs outside the identifier", {"id urn:a", "name A"}, {"id urn:a", "name B", "atr 3B00"},
       KRO_E_DUPLICATE},
      {"letter case differs", {"id urn:a"}, {"id URN:A"}, KRO_OK},
      {"prefix of the other", {"id urn:a"}, {"id urn:ab"}, KRO_OK},
      {"embedded zero", {std::string("id urn\0a", 8)}, {"id urn"}, KRO_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clear empties the store between cases so that earlier identifiers don't count; the counter
    // is read afterwards because Clear does not reset it.
    manager.Clear();
    const int64_t counter = manager.addCounter;
    ASSERT_EQ(Add(CardInfoScript(c.first)), KRO_OK);
    std::string hash = "untouched";
    EXPECT_EQ(manager.AddFromBytes(CardInfoScript(c.second), hash), c.expected);
    // Both entries are stored on KRO_OK and only the first otherwise; the counter moves by the
    // same amount.
    const int64_t stored = c.expected == KRO_OK ? 2 : 1;
    EXPECT_EQ(manager.addCounter, counter + stored);
    EXPECT_EQ(Keys().size(), static_cast<size_t>(stored));
    if (c.expected != KRO_OK) {
      EXPECT_EQ(hash, "untouched");
    }
  }
  // The counter went on directly after the refused additions.
  manager.Clear();
  const int64_t before = manager.addCounter;
  ASSERT_EQ(Add(CardInfoWithId("next")), KRO_OK);
  // The refused additions took no counter values, so the next key carries before+1.
  EXPECT_EQ(Keys()[0].substr(0, KeyPrefix(before + 1).size()), KeyPrefix(before + 1));
}

// The decoder is called once per file; its failure status, including a code of the host's own,
// comes back unchanged. A missing holder, object, card type or identifier becomes
// KRO_E_NOT_INITIALISED, and no hash is opened for any of these.
TEST_F(ManagerTest, DecoderOutcomes) {
  struct Case {
    const char* name;
    std::vector<std::string> script;
    kroStatus expected;
  } const cases[] = {
      {"decoder failure passed through", {"id urn:a", "status E100FFF2"}, KRO_E_DECODE},
      {"host's own failure code", {"status E4040001"}, 0xE4040001u},
      {"unknown directive", {"bogus"}, KRO_E_DECODE},
      {"empty identifier", {"id "}, KRO_E_NOT_INITIALISED},
      {"card type released", {"id urn:a", "drop-card-type"}, KRO_E_NOT_INITIALISED},
      {"OK with a holder but no object", {"empty-holder"}, KRO_E_NOT_INITIALISED},
      {"OK without holder", {"no-holder"}, KRO_E_NOT_INITIALISED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call counts are reset for each case; addCounter stays 0 throughout because no case
    // succeeds.
    host.calls = {};
    std::string hash = "untouched";
    EXPECT_EQ(manager.AddFromBytes(CardInfoScript(c.script), hash), c.expected);
    EXPECT_EQ(hash, "untouched");
    EXPECT_EQ(host.calls.decode, 1);
    EXPECT_EQ(host.calls.open, 0) << "no hash for a refused CardInfo";
    EXPECT_EQ(manager.addCounter, 0);
    EXPECT_TRUE(Keys().empty());
  }
}

// The decoder may swap the skeleton it was given for another object; the store must keep the
// replacement, found here by its later identifier.
TEST_F(ManagerTest, DecoderMayReplaceTheSkeleton) {
  ASSERT_EQ(Add(CardInfoScript({"id ignored", "replace", "id urn:replacement"})), KRO_OK);
  CardInfoRef stored;
  ASSERT_EQ(manager.Get(Keys()[0], stored), KRO_OK);
  EXPECT_EQ(*nsiso::CardTypeIdentifier(stored.Get()), "urn:replacement");
  // Two references: the stored entry and `stored`.
  EXPECT_EQ(stored.UseCount(), 2) << "the entry and this reference";
}

// Open, Update, Final and Close run in that order. A refused Open stops everything, a failed
// Update skips Final but still closes, and a failed Final still closes. The failing status is
// returned unchanged, and no handle is ever left open.
TEST_F(ManagerTest, HashProviderCalls) {
  struct Case {
    const char* name;
    kroStatus failOpen, failUpdate, failFinal;
    kroStatus expected;
    int update, final, close;
  } const cases[] = {
      {"all succeed", KRO_OK, KRO_OK, KRO_OK, KRO_OK, 1, 1, 1},
      {"Open refused", KRO_E_ACCESS_DENIED, KRO_OK, KRO_OK, KRO_E_ACCESS_DENIED, 0, 0, 0},
      {"Update fails", KRO_OK, KRO_E_FAILED, KRO_OK, KRO_E_FAILED, 1, 0, 1},
      {"Final fails", KRO_OK, KRO_OK, 0xE1001234u, 0xE1001234u, 1, 1, 1},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls = {};
    host.failOpen = c.failOpen;
    host.failUpdate = c.failUpdate;
    host.failFinal = c.failFinal;
    const int64_t counter = manager.addCounter;
    std::string hash = "untouched";
    // A new identifier for each case, so the first case's success does not make the later ones
    // duplicates.
    const auto file = CardInfoWithId("card " + std::to_string(i++));
    EXPECT_EQ(manager.AddFromBytes(file, hash), c.expected);
    EXPECT_EQ(host.calls.open, 1);
    EXPECT_EQ(host.calls.update, c.update);
    EXPECT_EQ(host.calls.final, c.final);
    EXPECT_EQ(host.calls.close, c.close);
    EXPECT_EQ(host.openHandles, 0);
    EXPECT_EQ(manager.addCounter, counter + (c.expected == KRO_OK ? 1 : 0));
    if (c.expected != KRO_OK) {
      EXPECT_EQ(hash, "untouched");
    }
  }
}

// An empty digest still counts as success: the caller's text is left as it was and becomes the
// hash part of the key.
TEST_F(ManagerTest, EmptyDigestLeavesTheCallersText) {
  host.emptyDigest = true;
  std::string hash = "caller-text";
  ASSERT_EQ(manager.AddFromBytes(CardInfoWithId("urn:a"), hash), KRO_OK);
  EXPECT_EQ(hash, "caller-text");
  EXPECT_EQ(Keys(), std::vector<std::string>{"001_caller-text"});
}

// Each case removes one link on the path from the manager to the decoder or to the four hash
// functions. Both ways of adding must then return KRO_E_UNAVAILABLE before opening a hash or
// taking a counter value.
TEST_F(ManagerTest, MissingHostPartsAreUnavailableWithoutACall) {
  struct Case {
    const char* name;
    void (*take)(krofake::CardInfoHost&, CkroInternalCIFManager1_1&);
  } const cases[] = {
      {"no host object", [](auto&, auto& m) { m.hostObject = nullptr; }},
      {"no decoder table", [](auto&, auto& m) { m.decoderTable = nullptr; }},
      {"no decoder", [](auto& h, auto&) { h.decoderWords[0] = nullptr; }},
      {"no hash record",
       [](auto& h, auto&) { h.hostWords[cardinfo::kHostObjectHashRecordWord] = nullptr; }},
      {"no hash table", [](auto& h, auto&) { h.hashRecord[0] = nullptr; }},
      {"no Open", [](auto& h, auto&) { h.hashTable[cardinfo::kHashSlotOpen] = nullptr; }},
      {"no Update", [](auto& h, auto&) { h.hashTable[cardinfo::kHashSlotUpdate] = nullptr; }},
      {"no Final", [](auto& h, auto&) { h.hashTable[cardinfo::kHashSlotFinal] = nullptr; }},
      {"no Close", [](auto& h, auto&) { h.hashTable[cardinfo::kHashSlotClose] = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host and manager for each case, since every case damages one of them.
    krofake::CardInfoHost host2;
    CkroInternalCIFManager1_1 m;
    m.hostObject = host2.hostObject();
    m.decoderTable = host2.decoderTable();
    m.clock = &FixedClock;
    c.take(host2, m);
    std::string hash = "untouched";
    EXPECT_EQ(m.AddFromBytes(CardInfoWithId("urn:a"), hash), KRO_E_UNAVAILABLE);
    EXPECT_EQ(m.AddDecoded(DecodedWithId("urn:b"), hash), KRO_E_UNAVAILABLE);
    EXPECT_EQ(host2.calls.open, 0);
    EXPECT_EQ(hash, "untouched");
    EXPECT_EQ(m.addCounter, 0);
  }
}

// Empty input is refused before the host is touched, a missing host object gives KRO_E_UNAVAILABLE
// without touching the hash text, and a single zero byte is hashed as data.
TEST_F(ManagerTest, ComputeBlobHashChecks) {
  std::string hash = "untouched";
  EXPECT_EQ(manager.ComputeBlobHash({}, hash), KRO_E_INVALID_ARG);
  EXPECT_EQ(host.calls.open, 0);
  manager.hostObject = nullptr;
  EXPECT_EQ(manager.ComputeBlobHash({1}, hash), KRO_E_UNAVAILABLE);
  EXPECT_EQ(hash, "untouched");
  manager.hostObject = host.hostObject();
  // printf '\0' | sha1sum
  ASSERT_EQ(manager.ComputeBlobHash({0}, hash), KRO_OK);
  EXPECT_EQ(hash, "5ba93c9db0cff93f52b521d7420e43f6eda2784f");
}

// AddDecoded hashes the identifier followed directly by the UTC time text: "abc" plus
// "20121231235959Z".
TEST_F(ManagerTest, AddDecodedHashesIdentifierAndUtcTime) {
  CardInfoRef info = DecodedWithId("abc");
  std::string hash;
  ASSERT_EQ(manager.AddDecoded(info, hash), KRO_OK);
  ASSERT_EQ(host.hashed.size(), 1u);
  EXPECT_EQ(host.hashed[0], "abc20121231235959Z");
  // printf 'abc20121231235959Z' | sha1sum
  EXPECT_EQ(hash, "f80bb40e11dc0f59296c2fbb37e189f319451df5");
  EXPECT_EQ(Keys(), std::vector<std::string>{"001_f80bb40e11dc0f59296c2fbb37e189f319451df5"});
  // The store keeps the caller's holder rather than a copy, so its use count is the caller's plus
  // the entry's.
  EXPECT_EQ(info.UseCount(), 2) << "the entry shares the caller's holder";

  CardInfoRef fetched;
  ASSERT_EQ(manager.Get(Keys()[0], fetched), KRO_OK);
  // Get hands out that same holder.
  EXPECT_TRUE(fetched.SharesWith(info));

  // The same identifier again, whichever way it comes.
  EXPECT_EQ(manager.AddDecoded(DecodedWithId("abc"), hash), KRO_E_DUPLICATE);
  EXPECT_EQ(Add(CardInfoWithId("abc")), KRO_E_DUPLICATE);
  // An empty identifier, a released card type and an unset reference are all refused as not
  // initialised; none of them moves the counter from 1.
  EXPECT_EQ(manager.AddDecoded(DecodedWithId(""), hash), KRO_E_NOT_INITIALISED);
  CardInfoRef noCardType = DecodedWithId("x");
  noCardType->cardType.Release();
  EXPECT_EQ(manager.AddDecoded(noCardType, hash), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(manager.AddDecoded(CardInfoRef(), hash), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(manager.addCounter, 1);
}

TEST_F(ManagerTest, AddDecodedWithoutTime) {
  manager.clock = &BrokenClock;
  std::string hash = "untouched";
  EXPECT_EQ(manager.AddDecoded(DecodedWithId("abc"), hash), KRO_E_FAILED);
  // The time text is made before the hash provider is opened, so a broken clock fails without
  // opening a hash.
  EXPECT_EQ(host.calls.open, 0);
  EXPECT_EQ(hash, "untouched");
  EXPECT_TRUE(Keys().empty());
}

// Objects returned by Get are shared with the store, so the changes below reach the stored
// entries. An entry without a card type or without an object never matches, so both identifiers
// can be added again.
TEST_F(ManagerTest, EntriesTheHostEmptiedNeverMatch) {
  ASSERT_EQ(Add(CardInfoWithId("urn:a")), KRO_OK);
  ASSERT_EQ(Add(CardInfoWithId("urn:b")), KRO_OK);
  const std::vector<std::string> keys = Keys();

  // The host releases the card type of the first entry...
  CardInfoRef a;
  ASSERT_EQ(manager.Get(keys[0], a), KRO_OK);
  a->cardType.Release();
  // ...and takes the object out of the second entry's holder.
  CardInfoRef b;
  ASSERT_EQ(manager.Get(keys[1], b), KRO_OK);
  using Holder = CardInfoRef::Holder;
  // The cast treats the reference's storage as a Holder pointer so that the shared holder itself
  // can be emptied.
  Holder* holder = *reinterpret_cast<Holder**>(&b);
  // Takes over the object so it is freed at the end of the test, since the holder no longer points
  // to it.
  std::unique_ptr<nsiso::CkroCardInfoType> taken(holder->object);
  holder->object = nullptr;

  EXPECT_EQ(Add(CardInfoWithId("urn:a")), KRO_OK);
  EXPECT_EQ(Add(CardInfoWithId("urn:b")), KRO_OK);
  EXPECT_EQ(Keys().size(), 4u);
  CardInfoRef out;
  // An emptied holder gives KRO_E_NOT_INITIALISED and leaves `out` unset.
  EXPECT_EQ(manager.Get(keys[1], out), KRO_E_NOT_INITIALISED);
  EXPECT_FALSE(out.IsSet());
}

TEST_F(ManagerTest, GetRemoveClear) {
  ASSERT_EQ(Add(CardInfoWithId("urn:a")), KRO_OK);
  const std::string key = Keys()[0];
  CardInfoRef out;
  // An empty key is refused as an invalid argument; a key that matches no entry, even a bare
  // counter prefix, gives KRO_E_NO_VALUE.
  EXPECT_EQ(manager.Get("", out), KRO_E_INVALID_ARG);
  EXPECT_EQ(manager.Get("001_", out), KRO_E_NO_VALUE);
  EXPECT_EQ(manager.Remove(""), KRO_E_INVALID_ARG);
  EXPECT_EQ(manager.Remove("nothing"), KRO_E_NO_VALUE);
  EXPECT_FALSE(out.IsSet());

  ASSERT_EQ(manager.Get(key, out), KRO_OK);
  EXPECT_EQ(out.UseCount(), 2);
  EXPECT_EQ(manager.Remove(key), KRO_OK);
  EXPECT_EQ(manager.Remove(key), KRO_E_NO_VALUE);
  EXPECT_EQ(manager.Get(key, out), KRO_E_NO_VALUE);
  ASSERT_TRUE(out.IsSet()) << "the fetched object outlives its removal";
  // After removal, `out` is the only reference left, and the object is still readable through it.
  EXPECT_EQ(out.UseCount(), 1);
  EXPECT_EQ(*nsiso::CardTypeIdentifier(out.Get()), "urn:a");

  ASSERT_EQ(Add(CardInfoWithId("urn:a")), KRO_OK) << "removed: no longer a duplicate";
  EXPECT_EQ(manager.Clear(), KRO_OK);
  EXPECT_EQ(manager.Clear(), KRO_OK);
  // Two good additions took counter values 1 and 2; neither Clear reset the counter.
  EXPECT_EQ(manager.addCounter, 2);
}

// A null pointer is accepted only with length 0. A failure leaves `out` untouched; a success
// replaces it with two lowercase digits per byte, zero bytes included, so 0x0f gives "0f".
TEST(BytesToLowerHexTest, Cases) {
  const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x00, 0x10};
  struct Case {
    const char* name;
    const uint8_t* data;
    unsigned length;
    kroStatus expected;
    const char* out;
  } const cases[] = {
      {"NULL with a length", nullptr, 3, KRO_E_INVALID_ARG, "before"},
      {"NULL and empty", nullptr, 0, KRO_OK, ""},
      {"empty", bytes, 0, KRO_OK, ""},
      {"all digits, zero bytes kept", bytes, 6, KRO_OK, "000fa0ff0010"},
  };
  for (const Case& c : cases) {
    std::string out = "before";
    EXPECT_EQ(cardinfo::BytesToLowerHex(c.data, c.length, out), c.expected) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// A separate clock whose value each case sets.
int64_t g_clockValue = 0;
bool ClockValue(int64_t* seconds) {
  *seconds = g_clockValue;
  return true;
}

// Gives YYYYMMDDHHMMSS followed by 'Z', 15 characters, in UTC: it handles a leap day, negative
// seconds (before 1970) and the last second of year 9999. Any later time, or a failing clock,
// returns KRO_E_FAILED and leaves `out` untouched.
TEST(FormatCurrentUtcTimeTest, Cases) {
  struct Case {
    int64_t seconds;
    kroStatus expected;
    const char* text;
  } const cases[] = {
      {0, KRO_OK, "19700101000000Z"},
      {kEndOf2012, KRO_OK, "20121231235959Z"},
      {951782400, KRO_OK, "20000229000000Z"},
      {-1, KRO_OK, "19691231235959Z"},
      {253402300799, KRO_OK, "99991231235959Z"},
      {253402300800, KRO_E_FAILED, "before"},  // year 10000
      {INT64_MAX, KRO_E_FAILED, "before"},
  };
  for (const Case& c : cases) {
    g_clockValue = c.seconds;
    std::string out = "before";
    EXPECT_EQ(cardinfo::FormatCurrentUtcTime(out, &ClockValue), c.expected) << c.seconds;
    EXPECT_EQ(out, c.text) << c.seconds;
  }
  std::string out = "before";
  EXPECT_EQ(cardinfo::FormatCurrentUtcTime(out, &BrokenClock), KRO_E_FAILED);
  EXPECT_EQ(out, "before");
  // With no clock argument the real time is used, so only the shape of the text is checked.
  EXPECT_EQ(cardinfo::FormatCurrentUtcTime(out), KRO_OK);
  EXPECT_EQ(out.size(), 15u);
  EXPECT_EQ(out.back(), 'Z');
}

}  // namespace
