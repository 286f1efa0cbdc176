// Failing allocations: every allocation of a skeleton and of the manager's
// operations made to fail in turn. Nothing may leak at any point, no
// exception may leave an operation, and a failed addition changes nothing.
//
// The program replaces the global operator new and delete; the object model
// and the manager are linked in, so they allocate through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "modules/cardinfo/manager/cif_manager.h"
#include "modules/cardinfo/model/card_info.h"
#include "tests/fakes/cardinfo/cardinfo_host.h"

namespace {

long g_live = 0;        // allocations not yet released
long g_budget = -1;     // allocations still allowed; -1: no limit

}  // namespace

void* operator new(std::size_t size) {
  if (g_budget == 0) throw std::bad_alloc();
  if (g_budget > 0) --g_budget;
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  ++g_live;
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  --g_live;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Runs `body` with `allowed` allocations permitted.
template <typename Body>
auto WithBudget(long allowed, Body&& body) {
  g_budget = allowed;
  auto result = body();
  g_budget = -1;
  return result;
}

TEST(CardInfoAllocFailureTest, SkeletonReleasesWhatItBuilt) {
  // 306 objects and 305 holders, plus the caller's holder of the root.
  constexpr long kAllocations = 612;
  for (long allowed = 0; allowed <= kAllocations; ++allowed) {
    const long live = g_live;
    const bool built = WithBudget(allowed, [] {
      try {
        auto root = ecard::NewMember<nsiso::CkroCardInfoType>();
        return root.IsSet();
      } catch (const std::bad_alloc&) {
        return false;
      }
    });
    ASSERT_EQ(built, allowed == kAllocations) << allowed;
    ASSERT_EQ(g_live, live) << "leak after " << allowed << " allocations";
  }
}

class ManagerAllocFailureTest : public ::testing::Test {
 protected:
  ManagerAllocFailureTest() {
    manager.hostObject = host.hostObject();
    manager.decoderTable = host.decoderTable();
    // Texts the stand-in keeps, at their final size before counting starts.
    host.lastProvider = cardinfo::kHashProviderName;
    host.lastAlgorithm = cardinfo::kHashAlgorithmName;
    host.hashed.reserve(1024);
  }

  // Tries `operation` with 0, 1, 2, ... allocations allowed until it
  // succeeds. Every failure must be KRO_E_NO_MEMORY and leave the store, the
  // counter and the heap as they were.
  template <typename Operation>
  long Sweep(Operation&& operation) {
    for (long allowed = 0; allowed < 5000; ++allowed) {
      const int64_t counter = manager.addCounter;
      const size_t stored = manager.entries.size();
      host.hashed.clear();  // what the stand-in keeps of each hash
      const long live = g_live;
      const kroStatus status = WithBudget(allowed, operation);
      host.hashed.clear();
      if (status == KRO_OK) return allowed;
      EXPECT_EQ(status, KRO_E_NO_MEMORY) << allowed;
      EXPECT_EQ(manager.addCounter, counter) << allowed;
      EXPECT_EQ(manager.entries.size(), stored) << allowed;
      EXPECT_EQ(g_live, live) << "leak after " << allowed << " allocations";
      EXPECT_EQ(host.openHandles, 0) << allowed;
      if (::testing::Test::HasFailure()) return -1;
    }
    ADD_FAILURE() << "never succeeded";
    return -1;
  }

  krofake::CardInfoHost host;
  cardinfo::CkroInternalCIFManager1_1 manager;
};

TEST_F(ManagerAllocFailureTest, EveryOperationFailsCleanly) {
  const std::vector<uint8_t> file = krofake::CardInfoScript({"id urn:a", "name A", "atr 3B8F80"});
  std::string hash;
  hash.reserve(64);
  EXPECT_GT(Sweep([&] { return manager.AddFromBytes(file, hash); }), 612);
  ASSERT_EQ(manager.entries.size(), 1u);

  auto info = ecard::NewMember<nsiso::CkroCardInfoType>();
  info->cardType->objectIdentifier->value = "urn:b";
  EXPECT_GT(Sweep([&] { return manager.AddDecoded(info, hash); }), 0);
  EXPECT_EQ(info.UseCount(), 2);

  std::vector<std::string> keys;
  EXPECT_GT(Sweep([&] {
              keys.clear();
              keys.shrink_to_fit();
              return manager.ListKeys(keys);
            }),
            0);
  EXPECT_EQ(keys.size(), 2u);

  cardinfo::CardInfoRef fetched;
  EXPECT_EQ(WithBudget(0, [&] { return manager.Get(keys[0], fetched); }), KRO_OK);
  EXPECT_EQ(WithBudget(0, [&] { return manager.Remove(keys[0]); }), KRO_OK);
  EXPECT_EQ(WithBudget(0, [&] { return manager.Clear(); }), KRO_OK);
  EXPECT_TRUE(manager.entries.empty());
  EXPECT_TRUE(fetched.IsSet());
}

}  // namespace
