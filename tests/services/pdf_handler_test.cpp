// The vendor bindings' name lists against the Windows export names, the
// conversion of signer names, and the signature handler's callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/facets/pdf_signature_handler.h"
#include "services/facets/vendor_binding.h"
#include "services/text/name_latin1.h"

namespace {

// The vendor's export names as its Windows libraries carry them.
const char* const kDecoratedEmbed[85] = {
    "_PdfRegisterSignatureHandler@4", "_PdfSecureInitialize@0", "_PdfSecureUnInitialize@0",
    "_PdfSecureCreateObject@0", "_PdfSecureDestroyObject@4", "_PdfSecureGetErrorCode@4",
    "_PdfSecureOpenA@12", "_PdfSecureOpenW@12", "_PdfSecureOpenMemA@16", "_PdfSecureOpenMemA@16",
    "_PdfSecureClose@4", "_PdfSecureSaveAsA@32", "_PdfSecureSaveAsW@32",
    "_PdfSecureSaveInMemoryA@28", "_PdfSecureSaveInMemoryW@28", "_PdfSecureGetPdf@4",
    "_PdfSecureGetSignatureCount@4", "_PdfSecureGetSignature@8", "_PdfSecureAddSignature@8",
    "_PdfSecureAddSignatureField@8", "_PdfSecureAddPreparedSignature@8",
    "_PdfSecureSignPreparedSignature@8", "_PdfSecureValidateSignature@8",
    "_PdfSignatureCreateObject@0", "_PdfSignatureDestroyObject@4",
    "_PdfSignatureGetDocumentHasBeenModified@4", "_PdfSignatureGetHasSignature@4",
    "_PdfSignatureGetPageNo@4", "_PdfSignatureSetPageNo@8", "_PdfSignatureGetStrokeColor@4",
    "_PdfSignatureSetStrokeColor@8", "_PdfSignatureGetFillColor@4", "_PdfSignatureSetFillColor@8",
    "_PdfSignatureGetFontSize1@4", "_PdfSignatureSetFontSize1@8", "_PdfSignatureGetFontSize2@4",
    "_PdfSignatureSetFontSize2@8", "_PdfSignatureGetLineWidth@4", "_PdfSignatureSetLineWidth@8",
    "_PdfSignatureGetRect@4", "_PdfSignatureSetRect@8", "_PdfSignatureGetDateA@4",
    "_PdfSignatureGetDateW@4", "_PdfSignatureSetDateA@8", "_PdfSignatureSetDateW@8",
    "_PdfSignatureGetFieldNameA@4", "_PdfSignatureGetFieldNameW@4",
    "_PdfSignatureSetFieldNameA@8", "_PdfSignatureSetFieldNameW@8",
    "_PdfSignatureGetImageFileNameA@4", "_PdfSignatureGetImageFileNameW@4",
    "_PdfSignatureSetImageFileNameA@8", "_PdfSignatureSetImageFileNameW@8",
    "_PdfSignatureGetNameA@4", "_PdfSignatureGetNameW@4", "_PdfSignatureSetNameA@8",
    "_PdfSignatureSetNameW@8", "_PdfSignatureGetReasonA@4", "_PdfSignatureGetReasonW@4",
    "_PdfSignatureSetReasonA@8", "_PdfSignatureSetReasonW@8", "_PdfSignatureGetLocationA@4",
    "_PdfSignatureGetLocationW@4", "_PdfSignatureSetLocationA@8", "_PdfSignatureSetLocationW@8",
    "_PdfSignatureGetFontName1A@4", "_PdfSignatureGetFontName1W@4",
    "_PdfSignatureSetFontName1A@8", "_PdfSignatureSetFontName1W@8",
    "_PdfSignatureGetFontName2A@4", "_PdfSignatureGetFontName2W@4",
    "_PdfSignatureSetFontName2A@8", "_PdfSignatureSetFontName2W@8", "_PdfSignatureSetFont1Mem@12",
    "_PdfSignatureSetFont2Mem@12", "_PdfSignatureGetText1A@4", "_PdfSignatureGetText1W@4",
    "_PdfSignatureSetText1A@8", "_PdfSignatureSetText1W@8", "_PdfSignatureGetText2A@4",
    "_PdfSignatureGetText2W@4", "_PdfSignatureSetText2A@8", "_PdfSignatureSetText2W@8",
    "_PdfSignatureGetUserData@4", "_PdfSignatureSetUserData@8",
};
const char* const kDecoratedExtract[90] = {
    "_PdfRegisterSignatureHandler@4", "_PdfSecureInitialize@0", "_PdfSecureUnInitialize@0",
    "_PdfSecureCreateObject@0", "_PdfSecureDestroyObject@4", "_PdfSignatureDupObject@4",
    "_PdfSignatureFreeObject@4", "_PdfSecureGetErrorCode@4", "_PdfSecureOpenA@12",
    "_PdfSecureOpenW@12", "_PdfSecureOpenMemA@16", "_PdfSecureOpenMemA@16", "_PdfSecureClose@4",
    "_PdfSecureSaveAsA@32", "_PdfSecureSaveAsW@32", "_PdfSecureSaveInMemoryA@28",
    "_PdfSecureSaveInMemoryW@28", "_PdfSecureGetPdf@4", "_PdfSecureGetSignatureCount@4",
    "_PdfSecureGetSignature@8", "_PdfSecureAddSignature@8", "_PdfSecureAddSignatureField@8",
    "_PdfSecureAddPreparedSignature@8", "_PdfSecureSignPreparedSignature@8",
    "_PdfSecureValidateSignature@8", "_PdfSecureGetRevisionCount@4", "_PdfSecureGetRevision@16",
    "_PdfSignatureCreateObject@0", "_PdfSignatureDestroyObject@4",
    "_PdfSignatureGetDocumentHasBeenModified@4", "_PdfSignatureGetRevision@4",
    "_PdfSignatureGetHasSignature@4", "_PdfSignatureGetPageNo@4", "_PdfSignatureSetPageNo@8",
    "_PdfSignatureGetStrokeColor@4", "_PdfSignatureSetStrokeColor@8",
    "_PdfSignatureGetFillColor@4", "_PdfSignatureSetFillColor@8", "_PdfSignatureGetFontSize1@4",
    "_PdfSignatureSetFontSize1@8", "_PdfSignatureGetFontSize2@4", "_PdfSignatureSetFontSize2@8",
    "_PdfSignatureGetLineWidth@4", "_PdfSignatureSetLineWidth@8", "_PdfSignatureGetRect@4",
    "_PdfSignatureSetRect@8", "_PdfSignatureGetDateA@4", "_PdfSignatureGetDateW@4",
    "_PdfSignatureSetDateA@8", "_PdfSignatureSetDateW@8", "_PdfSignatureGetFieldNameA@4",
    "_PdfSignatureGetFieldNameW@4", "_PdfSignatureSetFieldNameA@8",
    "_PdfSignatureSetFieldNameW@8", "_PdfSignatureGetImageFileNameA@4",
    "_PdfSignatureGetImageFileNameW@4", "_PdfSignatureSetImageFileNameA@8",
    "_PdfSignatureSetImageFileNameW@8", "_PdfSignatureGetNameA@4", "_PdfSignatureGetNameW@4",
    "_PdfSignatureSetNameA@8", "_PdfSignatureSetNameW@8", "_PdfSignatureGetReasonA@4",
    "_PdfSignatureGetReasonW@4", "_PdfSignatureSetReasonA@8", "_PdfSignatureSetReasonW@8",
    "_PdfSignatureGetLocationA@4", "_PdfSignatureGetLocationW@4", "_PdfSignatureSetLocationA@8",
    "_PdfSignatureSetLocationW@8", "_PdfSignatureGetFontName1A@4", "_PdfSignatureGetFontName1W@4",
    "_PdfSignatureSetFontName1A@8", "_PdfSignatureSetFontName1W@8",
    "_PdfSignatureGetFontName2A@4", "_PdfSignatureGetFontName2W@4",
    "_PdfSignatureSetFontName2A@8", "_PdfSignatureSetFontName2W@8", "_PdfSignatureSetFont1Mem@12",
    "_PdfSignatureSetFont2Mem@12", "_PdfSignatureGetText1A@4", "_PdfSignatureGetText1W@4",
    "_PdfSignatureSetText1A@8", "_PdfSignatureSetText1W@8", "_PdfSignatureGetText2A@4",
    "_PdfSignatureGetText2W@4", "_PdfSignatureSetText2A@8", "_PdfSignatureSetText2W@8",
    "_PdfSignatureGetUserData@4", "_PdfSignatureSetUserData@8",
};
const char* const kDecoratedValidator[28] = {
    "_PdfValidatorInitialize@0", "_PdfValidatorUnInitialize@0", "_PdfValidatorCreateObject@0",
    "_PdfValidatorDestroyObject@4", "_PdfValidatorErrorDupObject@4",
    "_PdfValidatorErrorFreeObject@4", "_PdfValidatorOpenA@16", "_PdfValidatorOpenW@16",
    "_PdfValidatorOpenMemA@20", "_PdfValidatorOpenMemW@20", "_PdfValidatorClose@4",
    "_PdfValidatorValidate@4", "_PdfValidatorGetFirstError@4", "_PdfValidatorGetNextError@4",
    "_PdfValidatorGetErrorCode@4", "_PdfValidatorGetStopOnError@4",
    "_PdfValidatorSetStopOnError@8", "_PdfValidatorGetReportingLevel@4",
    "_PdfValidatorSetReportingLevel@8", "_PdfValidatorGetCategories@4",
    "_PdfValidatorGetCategoryTextA@8", "_PdfValidatorGetCategoryTextW@8",
    "_PdfValidatorErrorGetErrorCode@4", "_PdfValidatorErrorGetMessageA@12",
    "_PdfValidatorErrorGetMessageW@12", "_PdfValidatorErrorGetPageNo@4",
    "_PdfValidatorErrorGetObjectNo@4", "_PdfValidatorErrorGetCount@4",
};
const char* const kDecoratedParser[54] = {
    "_ExpaInitialize@0", "_ExpaUnInitialize@0", "_ExpaDocCreateObject@0",
    "_ExpaDocDestroyObject@4", "_ExpaDocClose@4", "_ExpaDocGetLastError@4", "_ExpaDocOpenA@12",
    "_ExpaDocOpenW@12", "_ExpaDocOpenMemA@16", "_ExpaDocOpenMemW@16", "_ExpaDocIsEncrypted@4",
    "_ExpaDocIsLinearized@4", "_ExpaDocGetMajorVersion@4", "_ExpaDocGetMinorVersion@4",
    "_ExpaDocGetPageCount@4", "_ExpaDocGetTitleA@4", "_ExpaDocGetTitleW@4",
    "_ExpaDocGetAuthorA@4", "_ExpaDocGetAuthorW@4", "_ExpaDocGetCreatorA@4",
    "_ExpaDocGetCreatorW@4", "_ExpaDocGetProducerA@4", "_ExpaDocGetProducerW@4",
    "_ExpaDocGetSubjectA@4", "_ExpaDocGetSubjectW@4", "_ExpaDocGetKeywordsA@4",
    "_ExpaDocGetKeywordsW@4", "_ExpaDocGetModDate@4", "_ExpaDocGetCreationDate@4",
    "_ExpaDocGetFirstFontResource@4", "_ExpaDocGetNextFontResource@4",
    "_ExpaDocGetFirstImageResource@4", "_ExpaDocGetNextImageResource@4", "_ExpaDocSetPageNo@8",
    "_ExpaDocGetPage@4", "_ExpaPageGetContent@4", "_ExpaContentGetNextImage@4",
    "_ExpaContentGetImage@4", "_ExpaImageStoreInMemoryA@12", "_ExpaImageGetImage@4",
    "_ExpaContentResetContent@8", "_ExpaContentSetBreakWords@8", "_ExpaContentGetNextText@4",
    "_ExpaTextGetStringLength@4", "_ExpaTextGetUnicodeString@4", "_ExpaTextGetPosition@4",
    "_ExpaTextGetFontSize@4", "_ExpaTextGetWidth@4", "_ExpaTextGetRotation@4",
    "_ExpaTextGetBoundingBox@4", "_ExpaTextGetTextMatrix@4", "_ExpaFontGetBaseName@4",
    "_ExpaGSGetFont@4", "_ExpaContentGetGraphicsState@4",
};

template <size_t N, size_t M>
void ExpectUndecorated(const char* const (&decorated)[N], const char* const (&bound)[M]) {
  static_assert(N == M);
  for (size_t i = 0; i < N; ++i) {
    // "_" name "@" the argument bytes, a multiple of 4.
    const std::string d = decorated[i];
    const size_t at = d.find('@');
    ASSERT_TRUE(d.size() > 2 && d[0] == '_' && at != std::string::npos && at + 1 < d.size())
        << d;
    ASSERT_EQ(d.find_first_not_of("0123456789", at + 1), std::string::npos) << d;
    EXPECT_EQ(std::stoi(d.substr(at + 1)) % 4, 0) << d;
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
  EXPECT_EQ(App::DescribeSignatureHandler(nullptr), 0);
  const char* texts[2] = {nullptr, nullptr};
  EXPECT_EQ(App::DescribeSignatureHandler(texts), 0x4000);
  EXPECT_STREQ(texts[0], "Tessaril.DocSign");
  EXPECT_STREQ(texts[1], "adbe.pkcs7.detached");
}

intptr_t g_signedA = 0;
intptr_t g_signedB = 0;
void Sign(intptr_t a, intptr_t b) {
  g_signedA = a;
  g_signedB = b;
}

TEST(SignatureHandler, ForwardsFullWordsToTheHost) {
  App::SetSignCallback(&Sign);
  EXPECT_EQ(App::ForwardSignRequest(0, 5), -1);
  EXPECT_EQ(App::ForwardSignRequest(5, 0), -1);
  EXPECT_EQ(g_signedA, 0);
  const intptr_t wide = static_cast<intptr_t>(0x123456789ABCull);
  EXPECT_EQ(App::ForwardSignRequest(wide, 7), 0);
  EXPECT_EQ(g_signedA, wide);
  EXPECT_EQ(g_signedB, 7);
  App::SetSignCallback(nullptr);
  EXPECT_EQ(App::ForwardSignRequest(1, 1), 0);
}

// A byte-range stream over a text, answering in pieces of at most `limit`,
// or a fixed answer.
struct Stream {
  std::string bytes;
  size_t at = 0;
  int32_t forced = 0;
  std::vector<int32_t> asked;
};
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
  void SetUp() override { App::SignatureCollector::Instance().Clear(); }
  void TearDown() override { App::SignatureCollector::Instance().Clear(); }
  int32_t Collect(Stream& s, const char16_t* text2 = u"Bern") {
    info_.text0 = "name";
    info_.text1 = nullptr;
    info_.text2 = text2;
    info_.text5 = "filter";
    info_.data6 = reinterpret_cast<const unsigned char*>("\x30\x00\x01");
    info_.length6 = 3;
    App::PdfByteRangeStream stream{0, &ReadStream, reinterpret_cast<intptr_t>(&s)};
    return App::CollectSignatureData(&info_, &stream);
  }
  size_t Count() { return App::SignatureCollector::Instance().Records().size(); }
  App::PdfSignatureInfo info_{};
};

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
  App::PdfByteRangeStream noReader{0, nullptr, 0};
  EXPECT_EQ(App::CollectSignatureData(&info_, &noReader), 1);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(App::CollectSignatureData(nullptr, &noReader), 1);
  EXPECT_EQ(App::CollectSignatureData(&info_, nullptr), 1);
}

}  // namespace
