// Threads opening, decoding and querying different handles of the module at
// once: every answer must equal the one a single thread gets.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/modules/crl/crl_der_builder.h"
#include "tests/modules/crl/crl_test_support.h"

namespace crltest {
namespace {

// Everything one handle's life yields, compared as a whole by the defaulted ==. When Create fails,
// every field keeps its default.
struct Answers {
  kroStatus decode = 0;
  kroStatus limited = 0;
  std::string xml;
  std::string serialXml;
  std::string aki;
  std::vector<std::string> check;
  kroStatus checkStatus = 0;
  uint32_t id = 0;
  bool operator==(const Answers&) const = default;
};

// One handle's whole life: open, limited and plain decode, the index, the
// XML with its extension bodies (temporary handles), the key identifier,
// release.
Answers RunOnce(const std::string& bytes, const std::string& serial) {
  // Returns the default Answers when Create fails. Otherwise the limited decode runs before the
  // plain one, and the other calls' statuses are ignored: only their outputs are compared.
  const auto& m = Module();
  Answers a;
  int32_t h = -1;
  if (m.Create(bytes, &h) != KRO_OK) return a;
  a.limited = m.DecodeLarge(h);
  a.decode = m.Decode(h);
  m.XmlWindowStr(h, 0, 0xFFFFFFFFu, &a.xml);
  m.XmlForSerialStr(h, serial, &a.serialXml);
  m.Bytes(crl::kSlotGetAuthorityKeyId, h, &a.aki);
  std::string issuerDer;
  m.Bytes(crl::kSlotGetIssuerDer, h, &issuerDer);
  // The issuer's DER goes through IssuerMatchText before CheckSerial, and the check is made for
  // the same serial the serial XML was asked for.
  a.checkStatus = m.CheckSerial(h, krohost::IssuerMatchText(issuerDer), serial, &a.check);
  m.Identity(h, &a.id);
  m.Release(h);
  return a;
}

TEST(CrlThreads, DifferentHandlesOnDifferentThreadsGiveTheSingleThreadAnswers) {
  CrlSpec large;
  // Three thousand serials 01 hi lo, all with one date and reason 6 on every fifth entry, so this
  // built list is also large.
  for (int i = 0; i < 3000; ++i) {
    large.revoked.push_back({std::string(1, '\x01') + std::string(1, static_cast<char>(i >> 8)) +
                                 std::string(1, static_cast<char>(i)),
                             "230101100000Z", true, i % 5 == 0 ? 6 : -1});
  }
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {Fixture("full.der"), "\x06"},
      {Fixture("large.der"), std::string("\x01\x00\x03", 3)},
      {Fixture("odd_serials.der"), "\xFF"},
      {Fixture("delta.der"), "\x42"},
      {BuildCrl(large), std::string("\x01\x02\x05", 3)},
      {Fixture("gentime_this.der"), "\x01"},
  };
  // The reference answers come from one thread before any other thread starts.
  std::vector<Answers> expected;
  for (const auto& [bytes, serial] : inputs) expected.push_back(RunOnce(bytes, serial));
  // These checks ensure the comparison is not between two failures that happen to match.
  ASSERT_EQ(expected[0].decode, KRO_OK);
  ASSERT_EQ(expected[0].checkStatus, KRO_OK);

  constexpr int kThreads = 6;
  constexpr int kRounds = 4;
  // Each thread writes only its own inner vector, so no two threads share the packed bits of one
  // vector<bool>. Slot round·inputs + k marks that run.
  std::vector<std::vector<bool>> same(kThreads, std::vector<bool>(inputs.size() * kRounds));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < inputs.size(); ++i) {
          // The offset by t means threads start on different inputs, so at a given moment they
          // mostly hold handles of different CRLs.
          const size_t k = (i + static_cast<size_t>(t)) % inputs.size();
          same[t][round * inputs.size() + k] =
              RunOnce(inputs[k].first, inputs[k].second) == expected[k];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (size_t i = 0; i < same[t].size(); ++i) {
      EXPECT_TRUE(same[t][i]) << "thread " << t << " run " << i;
    }
  }
}

// Several threads decoding one handle at once, plain and limited decodes
// mixed, large lists (their own decode path) among them: every decode
// answers as a single one does and the handle reads as after one decode.
TEST(CrlThreads, OneHandleDecodedOnManyThreadsAtOnce) {
  // Three thousand serials 02 hi lo with no date or reason.
  CrlSpec large;
  for (int i = 0; i < 3000; ++i) {
    large.revoked.push_back({std::string(1, '\x02') + std::string(1, static_cast<char>(i >> 8)) +
                             std::string(1, static_cast<char>(i))});
  }
  const std::vector<std::string> inputs = {Fixture("full.der"), Fixture("large.der"),
                                           BuildCrl(large)};
  const auto& m = Module();
  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  for (const std::string& bytes : inputs) {
    std::string expected;
    {
      const Handle once(bytes);
      ASSERT_EQ(once.Decode(), KRO_OK);
      ASSERT_EQ(m.XmlWindowStr(once.get(), 0, 0xFFFFFFFFu, &expected), KRO_OK);
    }
    for (int round = 0; round < kRounds; ++round) {
      const Handle h(bytes);
      // Each thread counts itself in and spins until all have, so the decodes on the shared handle
      // start together.
      std::atomic<int> waiting{kThreads};
      std::vector<kroStatus> results(kThreads, -1);
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
          waiting.fetch_sub(1);
          while (waiting.load() > 0) std::this_thread::yield();
          // Even threads decode plainly and odd ones with the limit; after a success each decodes
          // plainly again, on a handle others may have decoded already.
          results[t] = (t % 2 == 0) ? h.Decode() : h.DecodeLarge();
          if (results[t] == KRO_OK) results[t] = h.Decode();
        });
      }
      for (std::thread& thread : threads) thread.join();
      for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], KRO_OK) << "thread " << t;
      std::string xml;
      // After every thread has joined, the handle's XML must equal the single-decode text.
      EXPECT_EQ(m.XmlWindowStr(h.get(), 0, 0xFFFFFFFFu, &xml), KRO_OK);
      EXPECT_EQ(xml, expected);
    }
  }
}

}  // namespace
}  // namespace crltest
