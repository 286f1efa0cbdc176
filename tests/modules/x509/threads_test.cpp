// Several threads decoding and querying different handles of the module at
// once: every answer must equal the one a single thread gets.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/modules/x509/facet_support.h"

namespace x509test {
namespace {

struct Answers {
  kroStatus decode = 0;
  std::string xml;
  std::string der;
  std::string serial;
  std::string keyUsage;
  std::vector<std::string> crlUrls;
  std::vector<krohost::CertReader::Pair> subject;
  uint32_t id = 0;

  bool operator==(const Answers& o) const {
    if (subject.size() != o.subject.size()) return false;
    for (size_t i = 0; i < subject.size(); ++i) {
      if (subject[i].type != o.subject[i].type || subject[i].value != o.subject[i].value) {
        return false;
      }
    }
    return decode == o.decode && xml == o.xml && der == o.der && serial == o.serial &&
           keyUsage == o.keyUsage && crlUrls == o.crlUrls && id == o.id;
  }
};

// Open, decode, a few queries (some decoding extension values as temporary
// handles), close.
Answers RunOnce(const std::string& bytes) {
  const auto& m = Module();
  Answers a;
  int32_t h = -1;
  if (m.Open(bytes, &h) != KRO_OK) return a;
  a.decode = m.Decode(h);
  m.Text(x509::kSlotGetXml, h, &a.xml);
  m.Bytes(x509::kSlotGetDer, h, &a.der);
  m.Twin(x509::kSlotGetSerialStr, h, &a.serial);
  m.Text(x509::kSlotGetKeyUsage, h, &a.keyUsage);
  m.Urls(x509::kSlotGetCrlUrls, h, &a.crlUrls);
  m.NameList(x509::kSlotGetSubjectAttrs, h, &a.subject);
  m.Id(h, &a.id);
  m.Close(h);
  return a;
}

TEST(CertThreads, ConcurrentDecodesGiveTheSingleThreadAnswers) {
  const std::vector<std::string> inputs = {
      Fixture("full_v3.der"),      Fixture("ca_self_issued.der"),       Fixture("ec_named.der"),
      Fixture("string_names.der"), Fixture("serial_wrong_tag.der"),     Fixture("wrapped.der"),
      Fixture("full_v3.pem"),      Fixture("duplicate_extensions.der"),
  };
  std::vector<Answers> expected;
  for (const std::string& input : inputs) expected.push_back(RunOnce(input));
  ASSERT_FALSE(expected[0].xml.empty());

  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const size_t i = static_cast<size_t>(t + round) % inputs.size();
        if (!(RunOnce(inputs[i]) == expected[i])) ++mismatches;
      }
    });
  }
  // Meanwhile a handle stays open and is queried from this thread.
  const int32_t held = OpenDecoded(inputs[0]);
  for (int round = 0; round < kRounds; ++round) {
    std::string xml;
    EXPECT_EQ(Module().Text(x509::kSlotGetXml, held, &xml), KRO_OK);
    EXPECT_EQ(xml, expected[0].xml);
  }
  for (std::thread& thread : threads) thread.join();
  Module().Close(held);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace x509test
