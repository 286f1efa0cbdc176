// The repository through its export and table, as the client's kernel uses
// it: the table area, identity texts, every slot in every module state, and
// host objects shared with the repository.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/cardinfo/model/card_info.h"
#include "tests/fakes/cardinfo/cardinfo_host.h"
#include "tests/modules/cardinfo/repository_module.h"

namespace {

using cardinfo::CardInfoRef;
using krofake::CardInfoScript;
using krofake::CardInfoWithId;
using krotest::RepositoryModule;

// Drives the card-info repository module through the function table it exports. Each test loads
// its own instance with Fresh and checks the status codes slot by slot. Init sets the module
// state: without a call the module is uninitialised; a host object with a null decoder table makes
// it host-only; both make it ready. The fake CardInfoHost supplies the host object and decoder
// table, plus switches that make its calls fail or call back into the repository. An addition
// stores a tree under a key made of a counter, an underscore and the returned hash. Fresh uses
// EXPECT_NE because ASSERT macros only work in functions returning void, so every caller repeats
// the check with ASSERT_NE.
std::unique_ptr<RepositoryModule> Fresh() {
  std::string error;
  auto module = RepositoryModule::LoadFresh(KRO_CARDINFO_MODULE, &error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

// Builds a complete default tree with NewMember and sets only the card type's object identifier,
// so it clashes with bytes that decode to the same identifier.
CardInfoRef DecodedWithId(const std::string& identifier) {
  CardInfoRef info = ecard::NewMember<nsiso::CkroCardInfoType>();
  info->cardType->objectIdentifier->value = identifier;
  return info;
}

TEST(RepositoryTableTest, ExportWritesTheTenSlotsOnly) {
  auto module = Fresh();
  ASSERT_NE(module, nullptr);
  // A second call on a fresh area with sentinels everywhere.
  std::array<Krnl::HostWord, 12> area;
  area.fill(reinterpret_cast<Krnl::HostWord>(0x5A5A5A5Au));
  ASSERT_EQ(module->initModule(area.data()), KRO_OK);
  // Each exported slot must equal the entry the load already placed in module->area, so a repeated
  // export hands out the same table.
  for (size_t i = 0; i < cardinfo::kRepositorySlots; ++i) {
    EXPECT_EQ(area[i], module->area[i]) << "slot " << i;
    EXPECT_NE(area[i], nullptr) << "slot " << i;
  }
  // The two words past the slots keep the sentinel, so the export writes no further than its own
  // table.
  EXPECT_EQ(area[10], reinterpret_cast<Krnl::HostWord>(0x5A5A5A5Au));
  EXPECT_EQ(area[11], reinterpret_cast<Krnl::HostWord>(0x5A5A5A5Au));
  // A null area is refused rather than written.
  EXPECT_EQ(module->initModule(nullptr), KRO_E_INVALID_ARG);
}

// Each text output replaces the whole old content of its string, whatever its length, including
// one too long for the small-string buffer.
TEST(RepositoryTableTest, IdentityTextsReplaceWhatTheStringsHeld) {
  auto module = Fresh();
  ASSERT_NE(module, nullptr);
  std::string name = "old name", vendor = "old", a = "x", b = "yy", c = "a long text beyond SSO";
  EXPECT_EQ(module->Name(name), KRO_OK);
  EXPECT_EQ(module->Version(a, b, c), KRO_OK);
  EXPECT_EQ(module->Vendor(vendor), KRO_OK);
  EXPECT_EQ(name, "CIFRepository1_1");
  EXPECT_EQ(a, "0");
  EXPECT_EQ(b, "1");
  EXPECT_EQ(c, "1");
  EXPECT_EQ(vendor, "Brenhold Tessaril AG");
}

// kHostOnly comes from an Init refused for its null decoder table that still keeps the host
// object, so reads answer normally while additions still give KRO_E_UNAVAILABLE.
enum class State { kUninitialised, kHostOnly, kReady };

// Every slot with valid and with refused arguments, in each module state.
TEST(RepositoryTableTest, SlotStatusByState) {
  // One slot call with the status expected in each state; the host is passed in so a call can
  // reach its decoder table.
  struct Row {
    const char* name;
    std::function<kroStatus(RepositoryModule&, krofake::CardInfoHost&)> call;
    kroStatus uninitialised, hostOnly, ready;
  };
  // Argument checks come before the state check. Empty bytes, empty keys and a null host object
  // give KRO_E_INVALID_ARG, and an empty reference or a holder without an object gives
  // KRO_E_NOT_INITIALISED, in all three states alike.
  const Row rows[] = {
      {"name", [](auto& m, auto&) { std::string s; return m.Name(s); }, KRO_OK, KRO_OK, KRO_OK},
      {"version",
       [](auto& m, auto&) {
         std::string a, b, c;
         return m.Version(a, b, c);
       },
       KRO_OK, KRO_OK, KRO_OK},
      {"vendor", [](auto& m, auto&) { std::string s; return m.Vendor(s); }, KRO_OK, KRO_OK, KRO_OK},
      {"init without host object",
       [](auto& m, auto& h) { return m.Init(nullptr, h.decoderTable()); }, KRO_E_INVALID_ARG,
       KRO_E_INVALID_ARG, KRO_E_INVALID_ARG},
      {"clear", [](auto& m, auto&) { return m.Clear(); }, KRO_OK, KRO_OK, KRO_OK},
      {"add bytes",
       [](auto& m, auto&) {
         std::string hash;
         return m.AddBytes(CardInfoWithId("urn:bytes"), hash);
       },
       KRO_E_UNAVAILABLE, KRO_E_UNAVAILABLE, KRO_OK},
      {"add empty bytes",
       [](auto& m, auto&) {
         std::string hash;
         return m.AddBytes({}, hash);
       },
       KRO_E_INVALID_ARG, KRO_E_INVALID_ARG, KRO_E_INVALID_ARG},
      {"add decoded",
       [](auto& m, auto&) {
         std::string hash;
         CardInfoRef info = DecodedWithId("urn:decoded");
         return m.AddInfo(info, hash);
       },
       KRO_E_UNAVAILABLE, KRO_E_UNAVAILABLE, KRO_OK},
      {"add empty reference",
       [](auto& m, auto&) {
         std::string hash;
         CardInfoRef info;
         return m.AddInfo(info, hash);
       },
       KRO_E_NOT_INITIALISED, KRO_E_NOT_INITIALISED, KRO_E_NOT_INITIALISED},
      {"add holder without object",
       [](auto& m, auto&) {
         std::string hash;
         CardInfoRef info = CardInfoRef::Adopt(nullptr);
         return m.AddInfo(info, hash);
       },
       KRO_E_NOT_INITIALISED, KRO_E_NOT_INITIALISED, KRO_E_NOT_INITIALISED},
      {"list",
       [](auto& m, auto&) {
         std::vector<std::string> keys{"stale"};
         const kroStatus s = m.List(keys);
         // Folds in a second rule: a failing List must still have emptied the vector, so a
         // leftover "stale" turns the result into KRO_E_FAILED and the row fails.
         return s != KRO_OK && !keys.empty() ? KRO_E_FAILED : s;
       },
       KRO_E_UNAVAILABLE, KRO_OK, KRO_OK},
      {"get unknown key",
       [](auto& m, auto&) {
         CardInfoRef out;
         // Unknown keys tell the states apart: with no host object the answer is
         // KRO_E_UNAVAILABLE, and once one is stored it is KRO_E_NO_VALUE.
         return m.Get("001_unknown", out);
       },
       KRO_E_UNAVAILABLE, KRO_E_NO_VALUE, KRO_E_NO_VALUE},
      {"get empty key",
       [](auto& m, auto&) {
         CardInfoRef out;
         return m.Get("", out);
       },
       KRO_E_INVALID_ARG, KRO_E_INVALID_ARG, KRO_E_INVALID_ARG},
      {"remove unknown key", [](auto& m, auto&) { return m.Remove("001_unknown"); },
       KRO_E_UNAVAILABLE, KRO_E_NO_VALUE, KRO_E_NO_VALUE},
      {"remove empty key", [](auto& m, auto&) { return m.Remove(""); }, KRO_E_INVALID_ARG,
       KRO_E_INVALID_ARG, KRO_E_INVALID_ARG},
  };
  // A new host and module for every state and row, so no row sees entries or state left by
  // another.
  for (State state : {State::kUninitialised, State::kHostOnly, State::kReady}) {
    for (const Row& row : rows) {
      krofake::CardInfoHost host;
      auto module = Fresh();
      ASSERT_NE(module, nullptr);
      kroStatus expected = row.uninitialised;
      if (state == State::kHostOnly) {
        // The refused Init is itself what puts the module in the host-only state; the assertion
        // checks that the refusal still happens.
        ASSERT_EQ(module->Init(host.hostObject(), nullptr), KRO_E_INVALID_ARG);
        expected = row.hostOnly;
      } else if (state == State::kReady) {
        ASSERT_EQ(module->Init(host.hostObject(), host.decoderTable()), KRO_OK);
        expected = row.ready;
      }
      EXPECT_EQ(row.call(*module, host), expected)
          << row.name << " in state " << static_cast<int>(state);
    }
  }
}

// Gives each test a ready module. host is declared before module, and members are destroyed in
// reverse order, so the module is unloaded before the host whose objects it uses goes away.
class ReadyRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module = Fresh();
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->Init(host.hostObject(), host.decoderTable()), KRO_OK);
  }

  krofake::CardInfoHost host;
  std::unique_ptr<RepositoryModule> module;
};

TEST_F(ReadyRepositoryTest, InitRepositoryReplacesAndRefuses) {
  std::string hash;
  ASSERT_EQ(module->AddBytes(CardInfoWithId("urn:a"), hash), KRO_OK);
  // A NULL decoder table keeps the host object stored and the old table.
  krofake::CardInfoHost other;
  EXPECT_EQ(module->Init(other.hostObject(), nullptr), KRO_E_INVALID_ARG);
  // Adding still works after the refused Init, through the decoder table kept from SetUp.
  ASSERT_EQ(module->AddBytes(CardInfoWithId("urn:b"), hash), KRO_OK);
  EXPECT_EQ(module->Keys().size(), 2u) << "entries stay across InitRepository";
  // A fully null Init is refused as well and also leaves both entries in place.
  EXPECT_EQ(module->Init(nullptr, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(module->Keys().size(), 2u);
}

TEST_F(ReadyRepositoryTest, ObjectFetchedWithGetSurvivesRemove) {
  std::string hash;
  ASSERT_EQ(module->AddBytes(CardInfoScript({"id urn:a", "name Card A", "atr 3B8F8001"}), hash),
            KRO_OK);
  const std::vector<std::string> keys = module->Keys();
  ASSERT_EQ(keys.size(), 1u);
  // The first stored entry gets counter 001, followed by an underscore and the hash AddBytes
  // returned.
  EXPECT_EQ(keys[0], "001_" + hash);
  {
    CardInfoRef fetched;
    ASSERT_EQ(module->Get(keys[0], fetched), KRO_OK);
    // Count 2: one reference in the repository's entry, one in fetched.
    EXPECT_EQ(fetched.UseCount(), 2);
    EXPECT_EQ(module->Remove(keys[0]), KRO_OK);
    EXPECT_TRUE(module->Keys().empty());
    ASSERT_TRUE(fetched.IsSet());
    // Remove gave up only the entry's reference; fetched alone keeps the tree alive and readable.
    EXPECT_EQ(fetched.UseCount(), 1);
    EXPECT_EQ(*nsiso::CardTypeIdentifier(fetched.Get()), "urn:a");
    const auto& atrs = fetched->cardIdentification->atr->elements;
    ASSERT_EQ(atrs.size(), 1u);
    // Released here, by the host: the module built the tree, the stand-in
    // built its elements.
  }
  CardInfoRef again;
  // Once the entry is removed, Get leaves the output reference unset.
  EXPECT_EQ(module->Get(keys[0], again), KRO_E_NO_VALUE);
  EXPECT_FALSE(again.IsSet());
}

TEST_F(ReadyRepositoryTest, DecodedObjectSharesTheHostsHolder) {
  CardInfoRef info = DecodedWithId("urn:host");
  std::string hash;
  ASSERT_EQ(module->AddInfo(info, hash), KRO_OK);
  // AddInfo keeps the caller's own holder rather than building a new tree, so the count rises to
  // 2.
  EXPECT_EQ(info.UseCount(), 2);
  EXPECT_EQ(hash.size(), 40u);
  const std::string key = module->Keys().at(0);
  EXPECT_EQ(key, "001_" + hash);
  // Bytes that decode to the identifier already stored are refused as a duplicate.
  EXPECT_EQ(module->AddBytes(CardInfoWithId("urn:host"), hash), KRO_E_DUPLICATE);
  EXPECT_EQ(module->Clear(), KRO_OK);
  // Clear gives up the repository's reference, leaving the count at 1.
  EXPECT_EQ(info.UseCount(), 1);
  EXPECT_EQ(module->AddBytes(CardInfoWithId("urn:host"), hash), KRO_OK);
  // The counter survives Clear and the refused duplicate took no number: the first entry was 001,
  // so this one is 002.
  EXPECT_EQ(module->Keys().at(0).substr(0, 4), "002_");
}

TEST_F(ReadyRepositoryTest, DecoderCallsBackIntoTheRepository) {
  std::string hash;
  ASSERT_EQ(module->AddBytes(CardInfoWithId("urn:first"), hash), KRO_OK);
  const std::string first = module->Keys().at(0);

  std::vector<std::string> seen;
  kroStatus nestedGet = 0, nestedAdd = 0, nestedRemove = 0;
  // The callback runs while the outer AddBytes is decoding, before the outer tree is stored.
  host.onDecode = [&] {
    seen = module->Keys();
    CardInfoRef out;
    nestedGet = module->Get(first, out);
    CardInfoRef nested = DecodedWithId("urn:nested");
    std::string nestedHash;
    nestedAdd = module->AddInfo(nested, nestedHash);
    nestedRemove = module->Remove(first);
  };
  ASSERT_EQ(module->AddBytes(CardInfoScript({"id urn:outer", "callback"}), hash), KRO_OK);
  EXPECT_EQ(seen, std::vector<std::string>{first});
  EXPECT_EQ(nestedGet, KRO_OK);
  EXPECT_EQ(nestedAdd, KRO_OK);
  EXPECT_EQ(nestedRemove, KRO_OK);
  const std::vector<std::string> keys = module->Keys();
  ASSERT_EQ(keys.size(), 2u);
  // A number is taken when an entry is stored, not when AddBytes starts. The nested addition
  // stores first and gets 002, the outer one gets 003, and 001 was removed inside the callback.
  EXPECT_EQ(keys[0].substr(0, 4), "002_") << "the nested addition";
  EXPECT_EQ(keys[1], "003_" + hash) << "the outer addition";

  // An addition made during decoding counts for the duplicate rule.
  host.onDecode = [&] {
    CardInfoRef same = DecodedWithId("urn:late");
    std::string h;
    nestedAdd = module->AddInfo(same, h);
  };
  // The nested AddInfo stores urn:late first, so the outer tree with the same identifier finds it
  // already there and is refused.
  EXPECT_EQ(module->AddBytes(CardInfoScript({"id urn:late", "callback"}), hash), KRO_E_DUPLICATE);
  EXPECT_EQ(nestedAdd, KRO_OK);
  host.onDecode = nullptr;
  // Three entries: 002, 003 and the nested urn:late; the refused outer tree adds none.
  EXPECT_EQ(module->Keys().size(), 3u);
}

TEST_F(ReadyRepositoryTest, FailuresPassThroughTheTable) {
  std::string hash = "untouched";
  // A failing open returns its status unchanged, and close is never called because nothing was
  // opened.
  host.failOpen = KRO_E_ACCESS_DENIED;
  EXPECT_EQ(module->AddBytes(CardInfoWithId("urn:a"), hash), KRO_E_ACCESS_DENIED);
  EXPECT_EQ(host.calls.close, 0);
  host.failOpen = KRO_OK;
  host.failUpdate = KRO_E_FAILED;
  EXPECT_EQ(module->AddBytes(CardInfoWithId("urn:a"), hash), KRO_E_FAILED);
  // A failing update is passed back as well, but the handle opened before it is closed exactly
  // once.
  EXPECT_EQ(host.calls.close, 1);
  host.failUpdate = KRO_OK;
  // These scripts make the decoder yield an empty holder or a status word, each giving its own
  // code; none of these failures writes the hash.
  EXPECT_EQ(module->AddBytes(CardInfoScript({"empty-holder"}), hash), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(module->AddBytes(CardInfoScript({"status E100FF13"}), hash), KRO_E_AMBIGUOUS);
  EXPECT_EQ(hash, "untouched");
  // A host object that lost its hash table.
  host.hostWords[cardinfo::kHostObjectHashRecordWord] = nullptr;
  // With no hash record in the host object no hash can be made, so the addition is refused and
  // nothing is stored.
  EXPECT_EQ(module->AddBytes(CardInfoWithId("urn:a"), hash), KRO_E_UNAVAILABLE);
  EXPECT_TRUE(module->Keys().empty());
  host.hostWords[cardinfo::kHostObjectHashRecordWord] = host.hashRecord.data();
  EXPECT_EQ(module->AddBytes(CardInfoWithId("urn:a"), hash), KRO_OK);
  // None of the failed attempts used up a counter number, so the first stored entry is still 001.
  EXPECT_EQ(module->Keys().at(0), "001_" + hash);
}

TEST(RepositoryTableTest, UnloadingReleasesTheEntries) {
  krofake::CardInfoHost host;
  auto module = Fresh();
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->Init(host.hostObject(), host.decoderTable()), KRO_OK);
  CardInfoRef info = DecodedWithId("urn:kept");
  std::string hash;
  ASSERT_EQ(module->AddInfo(info, hash), KRO_OK);
  // Count 2 before unloading: one reference in the test, one in the repository's entry.
  EXPECT_EQ(info.UseCount(), 2);
  module.reset();
  EXPECT_EQ(info.UseCount(), 1) << "the module's exit handler released its entry";
}

}  // namespace
