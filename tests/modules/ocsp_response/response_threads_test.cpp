// Threads opening, querying and rendering responses at once, some of them
// querying one shared handle: every answer must equal the one a single
// thread gets. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/fakes/fake_cert_manager.h"
#include "tests/modules/ocsp_response/response_support.h"

namespace {

using namespace ocsptest;

// The answers compared across threads. count and certStatus start at -2, so an output a slot never
// wrote shows as -2. The defaulted == compares every field.
struct Answers {
  std::string xml;
  std::string producedAt;
  std::vector<std::string> certId;
  int32_t count = -2;
  int32_t certStatus = -2;

  bool operator==(const Answers&) const = default;
};

Answers Query(int32_t h) {
  Answers a;
  Module().Xml(h, &a.xml);
  Module().Bytes(ocspresp::kSlotGetProducedAt, h, &a.producedAt);
  Module().Count(h, &a.count);
  Module().CertId(h, 0, &a.certId);
  Module().CertStatus(h, 0, &a.certStatus);
  return a;
}

// Each call opens its own handle and releases it on return, so concurrent calls never share a
// handle through this path.
Answers OpenQueryRelease(const std::string& bytes) {
  Opened r(bytes);
  return Query(r.handle());
}

TEST(OcspResponseThreads, ConcurrentHandlesGiveTheSingleThreadAnswers) {
  krotest::FakeCertManager manager;
  manager.Install(Module().records());
  const std::vector<std::string> inputs = {
      Fixture("openssl_good_by_name.der"), Fixture("enc_single_extensions.der"),
      Fixture("py_nonce.der"),             Fixture("enc_bare_basic.der"),
      Fixture("enc_hostile_fields.der"),   Fixture("openssl_multi_no_certs.der"),
  };
  std::vector<Answers> expected;
  // Expected answers come from a single thread before any worker starts.
  for (const std::string& input : inputs) expected.push_back(OpenQueryRelease(input));
  Opened shared(inputs[1]);
  const Answers sharedExpected = Query(shared.handle());

  constexpr int kThreads = 6;
  constexpr int kRounds = 20;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread walks the inputs from its own offset, so threads open different fixtures at
        // once. For example, thread 2 in round 5 takes (2 + 5) % 6 = 1.
        const size_t i = static_cast<size_t>(t + round) % inputs.size();
        // Each thread counts only into its own slot of mismatches, so no two threads write the
        // same int.
        if (!(OpenQueryRelease(inputs[i]) == expected[i])) ++mismatches[t];
        if (!(Query(shared.handle()) == sharedExpected)) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  // manager is a local that dies with the test, so its word in the shared host records is cleared
  // before later tests can reach it.
  Module().records().facetBlock[Krnl::kFacetBlockCertManagerWord] = nullptr;
}

}  // namespace
