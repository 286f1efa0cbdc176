// The vendor bindings' name lists against the Windows export names, the
// conversion of signer names, and the signature handler's callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/facets/pdf_signature_handler.h"
#include "services/facets/vendor_binding.h"
#include "services/text/name_latin1.h"
#include "pdf_vendor_names.h"

namespace {

using kro_test::kDecoratedEmbed;
using kro_test::kDecoratedExtract;
using kro_test::kDecoratedParser;
using kro_test::kDecoratedValidator;

// Each decorated name must be an underscore, the bound name, an '@' and a byte count that is a
// multiple of 4. For example, _Open@12 must match the bound name Open. The static_assert makes
// both lists the same length at compile time.
template <size_t N, size_t M>
void ExpectUndecorated(const char* const (&decorated)[N], const char* const (&bound)[M]) {
  static_assert(N == M);
  for (size_t i = 0; i < N; ++i) {
    // "_" name "@" the argument bytes, a multiple of 4.
    const std::string d = decorated[i];
    const size_t at = d.find('@');
    ASSERT_TRUE(d.size() > 2 && d[0] == '_' && at != std::string::npos && at + 1 < d.size())
        << d;
    // Only digits may follow the '@'; otherwise stoi would accept a leading number and ignore the
    // rest.
    ASSERT_EQ(d.find_first_not_of("0123456789", at + 1), std::string::npos) << d;
    EXPECT_EQ(std::stoi(d.substr(at + 1)) % 4, 0) << d;
    // Takes the characters between the leading underscore and the '@'.
    EXPECT_EQ(d.substr(1, at - 1), bound[i]) << "word " << i;
  }
}

TEST(PdfBindings, NamesAreTheWindowsExportsUndecorated) {
  ExpectUndecorated(kDecoratedEmbed, App::kPdfSecureEmbedNames);
  ExpectUndecorated(kDecoratedExtract, App::kPdfSecureExtractNames);
  ExpectUndecorated(kDecoratedValidator, App::kPdfValidatorNames);
  ExpectUndecorated(kDecoratedParser, App::kPdfParserNames);
  // The document-from-memory entry takes two consecutive words.
  EXPECT_STREQ(App::kPdfSecureEmbedNames[8], "PdfSecureOpenMemA");
  EXPECT_STREQ(App::kPdfSecureEmbedNames[9], "PdfSecureOpenMemA");
}

TEST(NameToLatin1, KeepsLatin1AndCollapsesBlanks) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"two spaces", "Anna  Berg", "Anna Berg"},
      {"three spaces", "Anna   Berg", "Anna Berg"},
      {"leading and trailing", " Anna Berg ", "Anna Berg"},
      {"only spaces", "   ", ""},
      {"u umlaut", "M\xC3\xBCller", "M\xFCller"},
      {"sharp s", "Stra\xC3\x9F" "e", "Stra\xDF" "e"},
      {"e acute", "Ren\xC3\xA9", "Ren\xE9"},
      {"copyright and middle dot", "\xC2\xA9\xC2\xB7", "\xA9\xB7"},
      {"outside Latin-1", "\xE2\x82\xAC 5", "? 5"},
      {"four-byte character", "a\xF0\x9F\x98\x80" "b", "a?b"},
      {"lone lead byte", "a\xC3", "a?"},
      {"lead byte before ASCII", "\xC3" "A", "?A"},
      {"overlong form", "\xC0\xA0", "??"},
      {"tab kept", "a\tb", "a\tb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kroServices::NameToLatin1(c.in), c.out) << c.name;
  }
}

TEST(SignatureHandler, DescribesItsFilter) {
  // A null array gives 0; otherwise both texts are filled and 0x4000 is returned.
  EXPECT_EQ(App::DescribeSignatureHandler(nullptr), 0);
  const char* texts[2] = {nullptr, nullptr};
  EXPECT_EQ(App::DescribeSignatureHandler(texts), 0x4000);
  EXPECT_STREQ(texts[0], "Tessaril.DocSign");
  EXPECT_STREQ(texts[1], "adbe.pkcs7.detached");
}

// Hold the last pair forwarded to the host, so the test can see whether the callback ran.
intptr_t g_signedA = 0;
intptr_t g_signedB = 0;
void Sign(intptr_t a, intptr_t b) {
  g_signedA = a;
  g_signedB = b;
}

TEST(SignatureHandler, ForwardsFullWordsToTheHost) {
  App::SetSignCallback(&Sign);
  // A zero in either argument refuses with -1 without calling the host.
  EXPECT_EQ(App::ForwardSignRequest(0, 5), -1);
  EXPECT_EQ(App::ForwardSignRequest(5, 0), -1);
  EXPECT_EQ(g_signedA, 0);
  // A value wider than 32 bits checks that the whole intptr_t is forwarded, not a truncated part.
  const intptr_t wide = static_cast<intptr_t>(0x123456789ABCull);
  EXPECT_EQ(App::ForwardSignRequest(wide, 7), 0);
  EXPECT_EQ(g_signedA, wide);
  EXPECT_EQ(g_signedB, 7);
  App::SetSignCallback(nullptr);
  // With no callback set, a valid request still returns 0.
  EXPECT_EQ(App::ForwardSignRequest(1, 1), 0);
}

// A byte-range stream over a text, answering in pieces of at most `limit`,
// or a fixed answer.
struct Stream {
  // The text that is served; at is the read position, a nonzero forced is returned in place of
  // reading, and asked records every requested size.
  std::string bytes;
  size_t at = 0;
  int32_t forced = 0;
  std::vector<int32_t> asked;
};
// Copies min(size, remaining) bytes and advances at. Once everything is read it returns 0, which
// ends the collection: in the 250000-byte test the fourth request gets 0.
int32_t ReadStream(intptr_t context, unsigned char* buffer, int32_t size) {
  auto& s = *reinterpret_cast<Stream*>(context);
  s.asked.push_back(size);
  if (s.forced != 0) return s.forced;
  const size_t n = std::min(static_cast<size_t>(size), s.bytes.size() - s.at);
  std::memcpy(buffer, s.bytes.data() + s.at, n);
  s.at += n;
  return static_cast<int32_t>(n);
}

class Collector : public ::testing::Test {
 protected:
  // The collector is a single shared instance, so it is cleared before and after each test to keep
  // records from leaking between tests.
  void SetUp() override { App::SignatureCollector::Instance().Clear(); }
  void TearDown() override { App::SignatureCollector::Instance().Clear(); }
  int32_t Collect(Stream& s, const char16_t* text2 = u"Bern") {
    info_.text0 = "name";
    info_.text1 = nullptr;
    info_.text2 = text2;
    info_.text5 = "filter";
    // The data holds a NUL byte, so length6 gives its size and the record must keep all three
    // bytes.
    info_.data6 = reinterpret_cast<const unsigned char*>("\x30\x00\x01");
    info_.length6 = 3;
    App::PdfByteRangeStream stream{0, &ReadStream, reinterpret_cast<intptr_t>(&s)};
    return App::CollectSignatureData(&info_, &stream);
  }
  size_t Count() { return App::SignatureCollector::Instance().Records().size(); }
  App::PdfSignatureInfo info_{};
};

// The collector asks for a full 100000 bytes each time, whatever is left: 100000, 100000, 50000,
// then 0. The record has nine fields, with the null text1 as an empty field and field 7 holding
// every signed byte. Field 8 stays empty until CompleteNewest fills it, and a later call does not
// replace it.
TEST_F(Collector, ReadsTheSignedBytesInPiecesOfAHundredThousand) {
  Stream s;
  for (int i = 0; i < 250000; ++i) s.bytes += static_cast<char>(i % 251);
  EXPECT_EQ(Collect(s), 0);
  EXPECT_EQ(s.asked, (std::vector<int32_t>{100000, 100000, 100000, 100000}));
  const auto records = App::SignatureCollector::Instance().Records();
  ASSERT_EQ(records.size(), 1u);
  const App::SignatureRecord& r = *records[0];
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0], "name");
  EXPECT_EQ(r[1], "");
  EXPECT_EQ(r[2], "Bern");
  EXPECT_EQ(r[5], "filter");
  EXPECT_EQ(r[6], std::string("\x30\x00\x01", 3));
  EXPECT_EQ(r[7], s.bytes);
  EXPECT_EQ(r[8], "");
  App::SignatureCollector::Instance().CompleteNewest("REV");
  App::SignatureCollector::Instance().CompleteNewest("LATE");
  EXPECT_EQ((*App::SignatureCollector::Instance().Records()[0])[8], "REV");
}

// Each fault makes CollectSignatureData return 1 and drops every collected record, including the
// good one taken just before it.
TEST_F(Collector, FaultsDiscardTheRecordsOfTheOpen) {
  Stream good;
  good.bytes = "signed";
  ASSERT_EQ(Collect(good), 0);
  ASSERT_EQ(Count(), 1u);
  struct Case {
    const char* name;
    int32_t forced;
    const char16_t* text2;
  };
  // An unpaired high surrogate in text2 makes the text conversion fail, which counts as a fault
  // too.
  const char16_t lone[] = {u'a', 0xD800, 0};
  const Case cases[] = {
      {"negative count", -1, u"x"},
      {"count above the buffer", 100001, u"x"},
      {"unpaired surrogate", 0, lone},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Collect(good), 0) << c.name;
    Stream s;
    s.bytes = "x";
    s.forced = c.forced;
    EXPECT_EQ(Collect(s, c.text2), 1) << c.name;
    EXPECT_EQ(Count(), 0u) << c.name;
  }
  ASSERT_EQ(Collect(good), 0);
  // A stream without a read callback is a fault as well, and so is a null info or a null stream.
  App::PdfByteRangeStream noReader{0, nullptr, 0};
  EXPECT_EQ(App::CollectSignatureData(&info_, &noReader), 1);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(App::CollectSignatureData(nullptr, &noReader), 1);
  EXPECT_EQ(App::CollectSignatureData(&info_, nullptr), 1);
}

}  // namespace
