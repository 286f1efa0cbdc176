// Threads decoding and reading different handles of the PKCS#12 module at
// once: the decryption runs without the registry lock, so it must share
// nothing with the other handles' work (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/loaded_decoder.h"
#include "modules/pkcs12/facet/p12_slots.h"

namespace {

// Same reader as p12test::Fixture, kept local because this test loads its own module.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KRO_P12_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(P12Threads, DecodeAndReadDifferentHandles) {
  std::string error;
  // The reference host's own cipher suite, which keeps no shared state.
  auto module = krohost::LoadedDecoder::Load(Krnl::kPkcs12Contract, KRO_P12_MODULE, &error);
  ASSERT_TRUE(module) << error;
  // The slot functions are fetched once and shared by every thread.
  const auto load = module->Slot<p12::P12SlotFn<p12::kSlotLoad>>(p12::kSlotLoad);
  const auto decode = module->Slot<p12::P12SlotFn<p12::kSlotDecode>>(p12::kSlotDecode);
  const auto keys = module->Slot<p12::P12SlotFn<p12::kSlotGetKeys>>(p12::kSlotGetKeys);
  const auto release = module->Slot<p12::P12SlotFn<p12::kSlotRelease>>(p12::kSlotRelease);
  const std::string files[] = {Fixture("legacy.p12"), Fixture("des3.p12"), Fixture("chain.p12"),
                               Fixture("nomac.p12")};
  // 20 bytes: nine two-byte characters and the two-byte terminator, laid out as BmpPassword builds
  // them.
  const std::string password("\0k\0r\0o\0-\0T\0e\0s\0t\0\x31\0\0", 20);
  // Every thread increments it, hence the atomic.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value so each thread keeps its own index while the loop moves on.
    threads.emplace_back([&, t] {
      const std::string& bytes = files[t];
      // Thread 3 gets nomac.p12, which must fail to decode; the other three must succeed.
      const kroStatus expected = t == 3 ? KRO_E_DECODE : KRO_OK;
      // Four rounds each, so handles are created and released while other threads are decoding.
      for (int round = 0; round < 4; ++round) {
        int32_t h = -1;
        if (load(bytes.data(), static_cast<int32_t>(bytes.size()), &h) != KRO_OK) ++failures;
        if (decode(h, password.data(), static_cast<int32_t>(password.size())) != expected) {
          ++failures;
        }
        ByteStringList* list = nullptr;
        int32_t count = 0;
        if (keys(h, &list, &count) == KRO_OK) {
          for (int32_t k = 0; k < count; ++k) {
            for (int32_t i = 0; i < list[k].count; ++i) std::free(list[k].items[i].bytes);
            std::free(list[k].items);
          }
          std::free(list);
        } else if (expected == KRO_OK) {
          ++failures;
        }
        release(h);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
