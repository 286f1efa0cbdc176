// Threads adding, listing and fetching through the table at once: the module
// lock serialises the manager, the host's decoder and hash provider calls.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "modules/cardinfo/model/card_info.h"
#include "tests/fakes/cardinfo/cardinfo_host.h"
#include "tests/modules/cardinfo/repository_module.h"

namespace {

// Four threads each add 25 cards with identifiers of their own, each tries one shared identifier
// once, and each lists the keys after every addition. With the calls serialised, exactly one
// shared addition succeeds and three are duplicates, so 100 + 100 + 1 = 201 calls return KRO_OK.
// The 101 stored keys must carry distinct counter prefixes, and the host must have closed every
// handle it opened.
TEST(RepositoryThreadsTest, ConcurrentAdditionsGetDistinctKeys) {
  krofake::CardInfoHost host;
  std::string error;
  auto module = krotest::RepositoryModule::Load(KRO_CARDINFO_MODULE, &error);
  ASSERT_NE(module, nullptr) << error;
  ASSERT_EQ(module->Init(host.hostObject(), host.decoderTable()), KRO_OK);

  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::vector<std::vector<kroStatus>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::string hash;
        const std::string id = "urn:t" + std::to_string(t) + ":" + std::to_string(i);
        results[t].push_back(module->AddBytes(krofake::CardInfoWithId(id), hash));
        // Every thread also tries one identifier all threads share.
        if (i == 0) {
          results[t].push_back(module->AddBytes(krofake::CardInfoWithId("urn:shared"), hash));
        }
        std::vector<std::string> keys;
        results[t].push_back(module->List(keys));
      }
    });
  }
  // Each thread writes only its own results list, and joining before counting keeps the tally free
  // of concurrent writes.
  for (auto& thread : threads) thread.join();

  int ok = 0, duplicates = 0;
  for (const auto& list : results) {
    for (kroStatus s : list) {
      if (s == KRO_OK) ++ok;
      else if (s == KRO_E_DUPLICATE) ++duplicates;
      else ADD_FAILURE() << std::hex << s;
    }
  }
  EXPECT_EQ(duplicates, kThreads - 1) << "one thread stores the shared card type";
  EXPECT_EQ(ok, kThreads * kEach * 2 + 1);

  const std::vector<std::string> keys = module->Keys();
  ASSERT_EQ(keys.size(), static_cast<size_t>(kThreads * kEach + 1));
  std::set<std::string> counters;
  // The prefix before the underscore is the counter; a set as large as the key list means no
  // number was handed out twice.
  for (const std::string& key : keys) counters.insert(key.substr(0, key.find('_')));
  EXPECT_EQ(counters.size(), keys.size());
  EXPECT_TRUE(counters.count("001") && counters.count("0101")) << "1 to 101, none reused";
  EXPECT_EQ(host.openHandles, 0);
  EXPECT_EQ(module->Clear(), KRO_OK);
}

}  // namespace
