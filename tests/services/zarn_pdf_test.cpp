// The PDF families through the shared module, over stand-ins of the vendor's
// signing, validation and parsing libraries that record every call and call
// the registered signature handler back as the vendor does.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "pdf_vendor_names.h"
#include "services/api/zarn_api.h"
#include "services_host.h"
#include "xml_check.h"

using kro_test::ServicesHost;

namespace {

// Binds the export named by the token with the signature of its declaration in zarn_api.h.
#define BIND(name) ServicesHost::Get().Bind<decltype(&name)>(#name)

// The vendor name the PDF families are opened with; kTessaril is the one for the cipher, PKCS#7
// and TIFF families.
const char* kPdfTools = "PDF Tools AG";
const char* kTessaril = "Brenhold Tessaril AG";
// Folder of the recording libraries; SetUp points every library name the module asks for at a file
// here.
const std::string kFakes = KRO_FAKES_DIR;

std::string FakePath(const char* file) { return kFakes + "/" + file; }

// A control function of a stand-in the module has loaded.
template <typename Fn>
Fn Control(const char* file, const char* name) {
  // RTLD_NOLOAD only returns a handle to a library already loaded, so null means the module has
  // not loaded this file, or unloaded it at a release.
  void* lib = dlopen(FakePath(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (lib == nullptr) return nullptr;
  auto fn = reinterpret_cast<Fn>(dlsym(lib, name));
  // Drops only the reference this dlopen added.
  dlclose(lib);  // the module keeps it loaded
  return fn;
}

// The recorded calls that start with one of the prefixes.
std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& c : ServicesHost::Get().TakeCalls()) {
    for (const char* p : prefixes) {
      if (c.rfind(p, 0) == 0) {
        out.push_back(c);
        break;
      }
    }
  }
  return out;
}

// The host's signing function: the value is a digest-like text of the bytes
// the vendor asks to sign; the second word is the Open's user data.
struct SignRequest {
  const unsigned char* data;
  int32_t length;
  unsigned char value[256];
  int32_t valueLength;
};
int g_signCalls = 0;
intptr_t g_lastUserData = 0;
// Counts calls and keeps the user data, so tests can check that Open's value reaches the handler;
// a request of 36 bytes gets the seven-byte value SIG(36).
void HostSign(intptr_t a, intptr_t b) {
  ++g_signCalls;
  g_lastUserData = b;
  auto* request = reinterpret_cast<SignRequest*>(a);
  const std::string value = "SIG(" + std::to_string(request->length) + ")";
  std::memcpy(request->value, value.data(), value.size());
  request->valueLength = static_cast<int32_t>(value.size());
}

// The ByteString array is static, so the returned list stays valid after return but only until the
// next call, which clears and refills it; the bytes point into storage, which has to outlive the
// list.
ByteStringList Items(std::vector<std::string>& storage) {
  static std::vector<ByteString> items;
  items.clear();
  for (std::string& s : storage) {
    items.push_back({static_cast<int32_t>(s.size()),
                     s.empty() ? nullptr : reinterpret_cast<unsigned char*>(s.data())});
  }
  return ByteStringList{static_cast<int32_t>(items.size()), items.data()};
}

// Takes ownership of what GetSignatures returned: each item's bytes, each record's item array and
// the outer array are freed with std::free after copying; a count of 0 or less copies nothing and
// frees only the outer array.
std::vector<std::vector<std::string>> TakeRecords(ByteStringList* lists, int32_t count) {
  std::vector<std::vector<std::string>> out;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<std::string> record;
    for (int32_t k = 0; k < lists[i].count; ++k) {
      const ByteString& b = lists[i].items[k];
      record.emplace_back(reinterpret_cast<const char*>(b.bytes), static_cast<size_t>(b.length));
      std::free(b.bytes);
    }
    std::free(lists[i].items);
    out.push_back(record);
  }
  std::free(lists);
  return out;
}

// Copies the report, then frees the module's buffer.
std::string TakeReport(void* xml, int32_t length) {
  std::string out(static_cast<const char*>(xml), static_cast<size_t>(length));
  std::free(xml);
  return out;
}

class ZarnPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServicesHost& host = ServicesHost::Get();
    // Six library names mapped to files; a test can erase or replace an entry before Init to leave
    // a library out or swap it.
    host.libraries = {
        {"libPdfSecureAPI.so", FakePath("libPdfSecureAPI.so")},
        {"libPdfValidatorAPI.so", FakePath("libPdfValidatorAPI.so")},
        {"libPDFParser.so", FakePath("libPDFParser.so")},
        {"kroCipher.ols", FakePath("kroCipher.ols")},
        {"kroEncP7.ols", FakePath("kroEncP7.ols")},
        {"kroTiffTxtParser.ols", FakePath("kroTiffTxtParser.ols")},
    };
    // loads collects the names the host loads, so a test can count them.
    host.loadResults.clear();
    host.loads.clear();
    host.readResult = KRO_OK;
    folder_ = std::filesystem::temp_directory_path() / ("kro-pdf-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    host.fontPath = (folder_ / "font.ttf").string();
    std::ofstream(host.fontPath) << "FONT";
    host.TakeCalls();
    // g_signCalls is global; reset so each test counts only its own signings.
    g_signCalls = 0;
  }
  void TearDown() override {
    // Every test has to leave a release that succeeds; the release also unloads the libraries, so
    // each test's Init loads them anew.
    EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK);
    std::filesystem::remove_all(folder_);
  }
  kroStatus Init() {
    const kroServices::HostServiceTable table = ServicesHost::Get().Table();
    const kroStatus status = BIND(ZARN_InitApplications)(&table);
    // Restarts object numbering in each library Init loaded, so a test's first objects are doc1,
    // sig1 and validator1; a library that is not loaded is skipped, as Control then gives null.
    for (const char* file : {"libPdfSecureAPI.so", "libPdfValidatorAPI.so", "libPDFParser.so"}) {
      if (auto reset = Control<void (*)()>(file, "Fake_ResetNames")) reset();
    }
    return status;
  }

  ZarnHandle OpenEmbedder(const std::string& pdf, int32_t userData = 42,
                          kroStatus expected = KRO_OK) {
    ZarnHandle h = nullptr;
    // The data's own length is passed, and the module tells memory from path on it; the user data
    // reaches HostSign as its second word.
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_Open)(kPdfTools, "PDF", pdf.data(),
                                        static_cast<uint32_t>(pdf.size()), &h, &HostSign, userData),
              expected);
    return h;
  }

  // The 48 appearance items, all empty but those given.
  static std::vector<std::string> Appearance(std::initializer_list<std::pair<int, std::string>> set) {
    // Going by the calls the tests expect: item 2 is the name, 4 the reason, 5 the location, 19 an
    // image file, 27 the visible flag, 30 the page, 31 to 34 the rectangle and 47 the fill colour.
    std::vector<std::string> items(48);
    for (const auto& [i, v] : set) items[static_cast<size_t>(i)] = v;
    return items;
  }

  // Opens, prepares and returns the signed document.
  std::string Sign(const std::string& pdf, std::vector<std::string> items) {
    ZarnHandle h = OpenEmbedder(pdf);
    const ByteStringList list = Items(items);
    // Prepare is the step in which the vendor calls HostSign.
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list), KRO_OK);
    const void* signedPdf = nullptr;
    int32_t length = 0;
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_GetSignedDocument)(h, &signedPdf, &length), KRO_OK);
    // The signed bytes are copied before Close, and the pointer is not freed here.
    std::string out(static_cast<const char*>(signedPdf), static_cast<size_t>(length));
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(h), KRO_OK);
    return out;
  }

  std::vector<std::vector<std::string>> Extract(const std::string& pdf, kroStatus expected) {
    ZarnHandle h = nullptr;
    EXPECT_EQ(BIND(ZARN_SigExtrPDF_Open)(kPdfTools, "PDF", pdf.data(),
                                         static_cast<uint32_t>(pdf.size()), &h),
              expected);
    EXPECT_NE(h, nullptr);  // issued whatever the opening step gave
    ByteStringList* lists = nullptr;
    // Starts at -1, so a GetSignatures that set no count leaves TakeRecords copying nothing.
    int32_t count = -1;
    EXPECT_EQ(BIND(ZARN_SigExtrPDF_GetSignatures)(h, &lists, &count), KRO_OK);
    auto records = TakeRecords(lists, count);
    EXPECT_EQ(BIND(ZARN_SigExtrPDF_Close)(h), KRO_OK);
    return records;
  }

  std::filesystem::path folder_;
};

// 36 bytes, so the first signature made over it has the value SIG(36).
const std::string kDocument = "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n";

// The stand-ins export every name of the vendor's Windows libraries under
// its undecorated name, for each facet's binding; the incomplete validator
// lacks one.
TEST(PdfVendorStandIns, ExportEveryDecoratedNameUndecorated) {
  struct Case {
    const char* file;
    const char* const* decorated;
    size_t count;
    bool complete;
  };
  // The signing library is checked twice, once for the embedding names and once for the extraction
  // names; the incomplete validator has to lack at least one.
  const Case cases[] = {
      {"libPdfSecureAPI.so", kro_test::kDecoratedEmbed, std::size(kro_test::kDecoratedEmbed), true},
      {"libPdfSecureAPI.so", kro_test::kDecoratedExtract, std::size(kro_test::kDecoratedExtract),
       true},
      {"libPdfValidatorAPI.so", kro_test::kDecoratedValidator,
       std::size(kro_test::kDecoratedValidator), true},
      {"libPdfValidatorIncomplete.so", kro_test::kDecoratedValidator,
       std::size(kro_test::kDecoratedValidator), false},
      {"libPDFParser.so", kro_test::kDecoratedParser, std::size(kro_test::kDecoratedParser), true},
  };
  for (const Case& c : cases) {
    // Opened on its own with RTLD_LOCAL, not through the module, and closed after the check.
    void* lib = dlopen(FakePath(c.file).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << c.file << ": " << dlerror();
    std::string missing;
    for (size_t i = 0; i < c.count; ++i) {
      const std::string name = kro_test::Undecorated(c.decorated[i]);
      if (dlsym(lib, name.c_str()) == nullptr) missing += " " + name;
    }
    // A complete library must miss no name, an incomplete one at least one; the message lists what
    // is missing.
    EXPECT_EQ(missing.empty(), c.complete) << c.file << " lacks" << missing;
    dlclose(lib);
  }
}

TEST_F(ZarnPdfTest, InitRegistersTheSignatureHandlerOnce) {
  ASSERT_EQ(Init(), KRO_OK);
  // The read of the default font comes only after all three libraries are initialised.
  EXPECT_EQ(Calls({"PdfSecure", "PdfRegister", "PdfValidatorInit", "ExpaInit", "readFile"}),
            (std::vector<std::string>{"PdfSecureInitialize", "PdfRegisterSignatureHandler",
                                      "PdfValidatorInitialize", "ExpaInitialize",
                                      "readFile kroDefaultFont.ttf"}));
  auto handler = Control<void* (*)()>("libPdfSecureAPI.so", "Fake_Secure_Handler");
  ASSERT_NE(handler, nullptr);
  // A non-null handler shows the registration passed one to the library.
  EXPECT_NE(handler(), nullptr);
  // A second Init neither initialises the vendor again nor registers again.
  ASSERT_EQ(Init(), KRO_OK);
  // With the libraries already loaded, a second Init makes no signing-library call at all.
  EXPECT_EQ(Calls({"PdfSecure", "PdfRegister"}), std::vector<std::string>{});
  // Released: only the facet that initialised the signing library ends it.
  EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK);
  EXPECT_EQ(Calls({"PdfSecureUnInit", "PdfValidatorUnInit", "ExpaUnInit"}),
            (std::vector<std::string>{"PdfSecureUnInitialize", "PdfValidatorUnInitialize",
                                      "ExpaUnInitialize"}));
}

// Kinds 1 and 2 share the signing library: it is loaded once and freed
// once, like every other library.
TEST_F(ZarnPdfTest, TheSigningKindsShareOneLibrary) {
  ASSERT_EQ(Init(), KRO_OK);
  const auto& loads = ServicesHost::Get().loads;
  // loads is a reference, so the later count sees any load the Opens add.
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "libPdfSecureAPI.so"), 1);
  ZarnHandle embedder = OpenEmbedder(kDocument);
  ZarnHandle extractor = nullptr;
  // The unsigned document gives KRO_E_NO_VALUE, yet a handle is issued and closed below.
  EXPECT_EQ(BIND(ZARN_SigExtrPDF_Open)(kPdfTools, "PDF", kDocument.data(),
                                       static_cast<uint32_t>(kDocument.size()), &extractor),
            KRO_E_NO_VALUE);
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "libPdfSecureAPI.so"), 1);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(embedder), KRO_OK);
  EXPECT_EQ(BIND(ZARN_SigExtrPDF_Close)(extractor), KRO_OK);
  ServicesHost::Get().TakeCalls();
  EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK);
  const auto calls = ServicesHost::Get().TakeCalls();
  // Six unload records, one per library mapped in SetUp, the shared signing library counted once.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "unloaded"), 6);
}

// Without a default font nothing is signed; the embedder's two steps that
// are not offered answer so once their arguments are there.
TEST_F(ZarnPdfTest, PrepareNeedsTheDefaultFont) {
  ServicesHost& host = ServicesHost::Get();
  // The file exists and can be read, but holds no bytes.
  std::ofstream(host.fontPath, std::ios::trunc).close();  // an empty font file
  ASSERT_EQ(Init(), KRO_OK);
  std::vector<std::string> items(48);
  const ByteStringList list = Items(items);
  ZarnHandle h = OpenEmbedder(kDocument);
  host.TakeCalls();
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list), KRO_E_UNAVAILABLE);
  host.readResult = KRO_E_ACCESS_DENIED;  // a font that cannot be read
  // A failing second Init returns the read status; the embedder opened before stays and still
  // answers KRO_E_UNAVAILABLE.
  EXPECT_EQ(Init(), KRO_E_ACCESS_DENIED);
  host.readResult = KRO_OK;
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list), KRO_E_UNAVAILABLE);
  // Both refusals came before any call into the signing library.
  EXPECT_EQ(Calls({"Pdf"}), std::vector<std::string>{});

  EXPECT_EQ(BIND(ZARN_SigEmbPDF_GetPreparedDocument)(h, 0, 1), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_GetPreparedDocument)(h, 1, 0), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_GetPreparedDocument)(h, 1, 1), KRO_E_NOT_SUPPORTED);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_EmbedSignature)(h, 0, 1), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_EmbedSignature)(h, 1, 1), KRO_E_NOT_SUPPORTED);
  const void* pdf = nullptr;
  int32_t length = 0;
  // Null outputs are refused even on a handle whose document was never prepared.
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_GetSignedDocument)(h, nullptr, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_GetSignedDocument)(h, &pdf, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(h), KRO_OK);
}

TEST_F(ZarnPdfTest, EmbedThenExtractRoundTrip) {
  ASSERT_EQ(Init(), KRO_OK);
  ServicesHost::Get().TakeCalls();
  const std::string signedOnce =
      Sign(kDocument, Appearance({{2, "J\xC3\xBCrg  M\xC3\xBCller "}, {4, "Approval"},
                                  {5, "Z\xC3\xBCrich"}, {27, "false"}}));
  // One Prepare signs once, and the handler receives the 42 given at Open.
  EXPECT_EQ(g_signCalls, 1);
  EXPECT_EQ(g_lastUserData, 42);
  // GetPdf belongs to GetSignedDocument and the closing pair to Close; all the rest is Prepare,
  // and the rectangle of zeros follows from item 27 being false.
  const std::vector<std::string> expected = {
      "PdfSecureCreateObject -> doc1",
      "PdfSecureOpenMemA doc1 " + std::to_string(kDocument.size()) + " ''",
      "PdfSignatureCreateObject -> sig1",
      "PdfSignatureSetUserData sig1 42",
      "PdfSignatureSetFont1Mem sig1 'FONT'",
      "PdfSignatureSetNameA sig1 4afc7267204dfc6c6c6572",  // "Jürg Müller" in Latin-1
      "PdfSignatureSetReasonA sig1 'Approval'",
      "PdfSignatureSetLocationA sig1 'Z\xC3\xBCrich'",
      "PdfSignatureSetStrokeColor sig1 6724095",
      "PdfSignatureSetRect sig1 0 0 0 0",
      "PdfSecureAddSignature doc1 sig1",
      "describe -> 16384 Tessaril.DocSign adbe.pkcs7.detached",
      "forwardSignRequest -> 0",
      "PdfSecureSaveInMemoryA doc1 null null -1 128 null null",
      "PdfSignatureDestroyObject sig1",
      "PdfSecureGetPdf doc1",
      "PdfSecureClose doc1",
      "PdfSecureDestroyObject doc1",
  };
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), expected);

  const auto records = Extract(signedOnce, KRO_OK);
  ASSERT_EQ(records.size(), 1u);
  // The record's items: name, reason, location, two empty items, the filter, the signature value,
  // the document before the signature and the document up to it; the value is SIG of the length of
  // the document before it.
  const std::vector<std::string> record = {
      "J\xFCrg M\xFCller", "Approval", "Z\xC3\xBCrich", "", "", "adbe.pkcs7.detached",
      "SIG(" + std::to_string(kDocument.size()) + ")", kDocument, signedOnce};
  EXPECT_EQ(records[0], record);

  // Two more signatures: three records, each with the revision it closes.
  const std::string twice = Sign(signedOnce, Appearance({{2, "B"}}));
  const std::string thrice = Sign(twice, Appearance({{2, "C"}}));
  const auto three = Extract(thrice, KRO_OK);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0][0], "J\xFCrg M\xFCller");
  EXPECT_EQ(three[1][0], "B");
  EXPECT_EQ(three[2][0], "C");
  // Each record's last item is the output of one Sign, so the records run oldest first.
  EXPECT_EQ(three[0][8], signedOnce);
  EXPECT_EQ(three[1][8], twice);
  EXPECT_EQ(three[2][8], thrice);
  EXPECT_EQ(three[1][7], signedOnce);
  // The third value counts the bytes of twice, the document it was made over.
  EXPECT_EQ(three[2][6], "SIG(" + std::to_string(twice.size()) + ")");
}

TEST_F(ZarnPdfTest, AppearanceItems) {
  ASSERT_EQ(Init(), KRO_OK);
  struct Case {
    const char* name;
    std::vector<std::string> items;
    std::vector<std::string> calls;  // the colour, page and rectangle calls
  };
  // For visible, x 10.5 plus width 100 gives 110.5 and y 20 plus height 50.25 gives 70.25, so the
  // rectangle goes by its corners; TRUE in capitals or a missing height gives no rectangle at all,
  // false the zero one. With item 47 set no stroke colour is set, 99999999999 ends at 2147483647,
  // an unreadable page becomes 1, and the space and trailing letters of " 255xyz" are passed over.
  const Case cases[] = {
      {"defaults", Appearance({}), {"PdfSignatureSetStrokeColor sig1 6724095"}},
      {"visible",
       Appearance({{27, "true"}, {30, "2"}, {31, "10.5"}, {32, "20"}, {33, "100"}, {34, "50.25"}}),
       {"PdfSignatureSetStrokeColor sig1 6724095", "PdfSignatureSetPageNo sig1 2",
        "PdfSignatureSetRect sig1 10.5 20 110.5 70.25"}},
      {"visible in capitals", Appearance({{27, "TRUE"}, {31, "1"}, {32, "1"}, {33, "1"}, {34, "1"}}),
       {"PdfSignatureSetStrokeColor sig1 6724095"}},
      {"visible without height", Appearance({{27, "true"}, {31, "1"}, {32, "1"}, {33, "1"}}),
       {"PdfSignatureSetStrokeColor sig1 6724095"}},
      {"invisible", Appearance({{27, "false"}}),
       {"PdfSignatureSetStrokeColor sig1 6724095", "PdfSignatureSetRect sig1 0 0 0 0"}},
      {"image", Appearance({{19, "seal.png"}}),
       {"PdfSignatureSetFillColor sig1 -1", "PdfSignatureSetImageFileNameA sig1 'seal.png'",
        "PdfSignatureSetStrokeColor sig1 6724095"}},
      {"fill colour", Appearance({{47, " 255xyz"}}), {"PdfSignatureSetFillColor sig1 255"}},
      {"page unreadable", Appearance({{30, "x"}, {47, "99999999999"}}),
       {"PdfSignatureSetFillColor sig1 2147483647", "PdfSignatureSetPageNo sig1 1"}},
      {"item cut at its terminator", Appearance({{4, std::string("Re\0ason", 7)}}),
       {"PdfSignatureSetReasonA sig1 'Re'", "PdfSignatureSetStrokeColor sig1 6724095"}},
  };
  for (const Case& c : cases) {
    ZarnHandle h = OpenEmbedder(kDocument);
    std::vector<std::string> items = c.items;
    const ByteStringList list = Items(items);
    // Called without a check: Init loaded the library, so Control cannot give null here.
    Control<void (*)()>("libPdfSecureAPI.so", "Fake_ResetNames")();
    ServicesHost::Get().TakeCalls();
    // The names restart for this Open's objects only when it is the first.
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list), KRO_OK) << c.name;
    std::vector<std::string> seen;
    for (std::string line : ServicesHost::Get().TakeCalls()) {
      const size_t sig = line.find(" sig");
      // Renames any signature object to sig1, so the cases compare alike whatever number it got;
      // the name runs from " sig" to the next space.
      if (sig != std::string::npos) line.replace(sig, line.find(' ', sig + 1) - sig, " sig1");
      for (const char* p : {"PdfSignatureSetFillColor", "PdfSignatureSetStrokeColor",
                            "PdfSignatureSetPageNo", "PdfSignatureSetRect",
                            "PdfSignatureSetImageFileNameA", "PdfSignatureSetReasonA"}) {
        // Only calls of these six kinds are compared; creation, font and save calls are left out.
        if (line.rfind(p, 0) == 0) seen.push_back(line);
      }
    }
    EXPECT_EQ(seen, c.calls) << c.name;
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(h), KRO_OK);
  }
}

TEST_F(ZarnPdfTest, PrepareWithoutObjectsOrItemsCallsNoVendor) {
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle h = OpenEmbedder(kDocument);
  std::vector<std::string> short47(47);
  const ByteStringList tooShort = Items(short47);
  ServicesHost::Get().TakeCalls();
  // 47 items, one short, are refused, as is a null list.
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &tooShort), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, nullptr), KRO_E_INVALID_ARG);
  std::vector<std::string> items(48);
  ByteStringList negative = Items(items);
  // Writes through the static array that Items filled, so only item 3 turns negative.
  negative.items[3].length = -1;
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &negative), KRO_E_INVALID_ARG);
  // None of the three refusals reached the signing library.
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), std::vector<std::string>{});
  // After a successful Prepare the signature object is gone.
  const ByteStringList list = Items(items);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list), KRO_OK);
  ServicesHost::Get().TakeCalls();
  // Close still closes and destroys doc1 below, so Prepare leaves the document open.
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(h), KRO_OK);
  EXPECT_EQ(Calls({"PdfSecureClose", "PdfSecureDestroy"}),
            (std::vector<std::string>{"PdfSecureClose doc1", "PdfSecureDestroyObject doc1"}));
  // A handle over a facet without document: nothing reaches the vendor.
  ZarnHandle none = OpenEmbedder("no-such-file", 1, KRO_E_FAILED);
  ASSERT_NE(none, nullptr);
  ServicesHost::Get().TakeCalls();
  const void* pdf = nullptr;
  int32_t length = 0;
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(none, &list), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_GetSignedDocument)(none, &pdf, &length), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(none), KRO_OK);
  // Closing that handle makes no vendor call either, as it holds no document.
  EXPECT_EQ(Calls({"Pdf"}), std::vector<std::string>{});
}

TEST_F(ZarnPdfTest, OpenTellsMemoryFromPathAndReleasesWhatItReplaces) {
  ASSERT_EQ(Init(), KRO_OK);
  // With %PDF starting at index 11 the bytes are opened from memory; starting at index 12 they are
  // taken as a path.
  const std::string at11 = std::string(11, ' ') + "%PDF";
  const std::string at12 = std::string(12, ' ') + "%PDF";
  ZarnHandle a = OpenEmbedder(at11);
  EXPECT_EQ(Calls({"PdfSecureOpen"}),
            std::vector<std::string>{"PdfSecureOpenMemA doc1 15 ''"});
  // A second Open replaces the first document and its signature object.
  ZarnHandle b = OpenEmbedder(at12 + std::string(1, '\0'), 1, KRO_E_FAILED);
  EXPECT_EQ(Calls({"PdfSecureOpen", "PdfSecureClose", "PdfSecureDestroy", "PdfSignatureDestroy"}),
            (std::vector<std::string>{"PdfSignatureDestroyObject sig1", "PdfSecureClose doc1",
                                      "PdfSecureDestroyObject doc1",
                                      "PdfSecureOpenW doc2 " + at12 + " null",
                                      "PdfSecureDestroyObject doc2"}));
  const std::string path = (folder_ / "doc.pdf").string();
  std::ofstream(path) << kDocument;
  // An existing file given as a path with its NUL opens through OpenW and succeeds.
  ZarnHandle c = OpenEmbedder(path + std::string(1, '\0'));
  EXPECT_EQ(Calls({"PdfSecureOpen"}),
            std::vector<std::string>{"PdfSecureOpenW doc3 " + path + " null"});
  // 1025 bytes before its NUL: refused before any open call.
  const std::string longPath(1025, 'a');
  ZarnHandle d = OpenEmbedder(longPath, 1, KRO_E_FAILED);
  EXPECT_EQ(Calls({"PdfSecureOpen"}), std::vector<std::string>{});
  ZarnHandle e = nullptr;
  // A length of 0 for data starting with %PDF is refused outright.
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Open)(kPdfTools, "PDF", kDocument.data(), 0, &e, &HostSign, 1),
            KRO_E_INVALID_ARG);
  // Close accepts every handle these Opens left, the failed ones included.
  for (ZarnHandle h : {a, b, c, d, e}) EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(h), KRO_OK);
}

// The paths the signing library was asked to open, in order.
std::vector<std::string> OpenedPaths() {
  std::vector<std::string> paths;
  for (const std::string& call : Calls({"PdfSecureOpenW "})) {
    // The text after the object name up to the last space, so a path with spaces stays whole:
    // PdfSecureOpenW doc3 /tmp/a b null gives /tmp/a b.
    const size_t from = call.find(' ', std::strlen("PdfSecureOpenW ")) + 1;
    paths.push_back(call.substr(from, call.rfind(' ') - from));
  }
  return paths;
}

// The given length tells a PDF in memory from a path and bounds a path's
// length; the path itself runs to its NUL.
TEST_F(ZarnPdfTest, PathsRunToTheirNul) {
  ASSERT_EQ(Init(), KRO_OK);
  const std::string path = (folder_ / "doc.pdf").string();
  std::ofstream(path) << kDocument;
  const std::string longest = "/" + std::string(1023, 'a');
  const std::string unterminated(1025, 'a');  // its NUL is the 1026th byte
  using Paths = std::vector<std::string>;
  struct Case {
    const char* name;
    // References to the strings above, which outlive the array.
    const std::string& source;
    uint32_t length;
    kroStatus embedder;
    kroStatus extractor;
    Paths embedderOpens;
    Paths extractorOpens;
  };
  // A length shorter than the path still opens the whole path, which runs to its NUL; length 0 is
  // refused by the embedder but opened by the extractor; a 1024-byte path reaches the open and
  // fails there, as no such file exists, while 1025 bytes reach nothing.
  const Case cases[] = {
      {"length short of the path", path, 4, KRO_OK, KRO_E_NO_VALUE, {path}, {path}},
      {"length 1", path, 1, KRO_OK, KRO_E_NO_VALUE, {path}, {path}},
      {"length 0", path, 0, KRO_E_INVALID_ARG, KRO_E_NO_VALUE, {}, {path}},
      {"1024 bytes before the NUL", longest, 8, KRO_E_FAILED, KRO_E_FAILED, {longest}, {longest}},
      {"no NUL in 1025 bytes", unterminated, 8, KRO_E_FAILED, KRO_E_FAILED, {}, {}},
  };
  for (const Case& c : cases) {
    ServicesHost::Get().TakeCalls();
    ZarnHandle embedder = nullptr;
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_Open)(kPdfTools, "PDF", c.source.c_str(), c.length, &embedder,
                                        &HostSign, 1),
              c.embedder)
        << c.name;
    EXPECT_EQ(OpenedPaths(), c.embedderOpens) << c.name;
    // Each case's embedder is closed whatever its Open gave, so the next case starts with no open
    // document.
    EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(embedder), KRO_OK) << c.name;

    ZarnHandle extractor = nullptr;
    EXPECT_EQ(BIND(ZARN_SigExtrPDF_Open)(kPdfTools, "PDF", c.source.c_str(), c.length, &extractor),
              c.extractor)
        << c.name;
    EXPECT_EQ(OpenedPaths(), c.extractorOpens) << c.name;
    EXPECT_EQ(BIND(ZARN_SigExtrPDF_Close)(extractor), KRO_OK) << c.name;
  }
}

// What the signing library cannot read fails its open, as the vendor's does:
// a folder named as the path, a signature line that is not hex.
TEST_F(ZarnPdfTest, UnreadableInputFailsInTheSigningLibrary) {
  ASSERT_EQ(Init(), KRO_OK);
  const std::string folder = folder_.string();
  // The length counts the NUL; the folder's text holds no %PDF, so both Opens take it as a path.
  const auto length = static_cast<uint32_t>(folder.size() + 1);
  ZarnHandle embedder = nullptr;
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Open)(kPdfTools, "PDF", folder.c_str(), length, &embedder,
                                      &HostSign, 1),
            KRO_E_FAILED);
  ZarnHandle extractor = nullptr;
  EXPECT_EQ(BIND(ZARN_SigExtrPDF_Open)(kPdfTools, "PDF", folder.c_str(), length, &extractor),
            KRO_E_FAILED);
  EXPECT_EQ(OpenedPaths(), (std::vector<std::string>{folder, folder}));
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(embedder), KRO_OK);
  EXPECT_EQ(BIND(ZARN_SigExtrPDF_Close)(extractor), KRO_OK);

  // zz where hex belongs fails the open with KRO_E_NO_VALUE and yields no record.
  EXPECT_EQ(Extract(kDocument + "\n%KROSIG zz - - 00\n%%EOF\n", KRO_E_NO_VALUE).size(), 0u);
}

// The signing library's documents at release: a document the extractor still
// holds, because its handle was left open or because the library refused its
// Close, is closed and destroyed before any module goes, so before the
// embedder's facet uninitialises the library. The whole log is checked, in
// order: nothing reaches the library after its uninitialise.
TEST_F(ZarnPdfTest, ReleaseEndsTheExtractorsDocumentBeforeTheSigningLibrary) {
  using Log = std::vector<std::string>;
  const Log othersReleased = {"PdfValidatorUnInitialize", "ExpaUnInitialize"};
  const Log unloaded(6, "unloaded");
  // Concatenates log pieces in order.
  const auto join = [](std::initializer_list<Log> parts) {
    Log out;
    for (const Log& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  struct Case {
    const char* name;
    bool embedderLeftOpen;
    bool extractorCloseFails;
    Log release;
  };
  // Left open, the embedder holds doc1 and sig1 and the extractor doc2, and release ends the
  // extractor's first; a refused Close leaves doc1 in the facet, and release closes it again, this
  // time with success.
  const Case cases[] = {
      {"extractor left open", false, false,
       join({{"PdfSecureClose doc1", "PdfSecureDestroyObject doc1", "PdfSecureUnInitialize"},
             othersReleased, unloaded})},
      {"extractor and embedder left open", true, false,
       join({{"PdfSecureClose doc2", "PdfSecureDestroyObject doc2", "PdfSignatureDestroyObject sig1",
              "PdfSecureClose doc1", "PdfSecureDestroyObject doc1", "PdfSecureUnInitialize"},
             othersReleased, unloaded})},
      {"extractor's close refused by the library", false, true,
       join({{"PdfSecureClose doc1", "PdfSecureDestroyObject doc1", "PdfSecureUnInitialize"},
             othersReleased, unloaded})},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Init(), KRO_OK) << c.name;
    // Each release unloads the library: its controls are looked up anew.
    auto fail = Control<void (*)(const char*)>("libPdfSecureAPI.so", "Fake_Fail");
    ASSERT_NE(fail, nullptr) << c.name;
    if (c.embedderLeftOpen) {
      ASSERT_NE(OpenEmbedder(kDocument), nullptr) << c.name;
    }
    ZarnHandle extractor = nullptr;
    EXPECT_EQ(BIND(ZARN_SigExtrPDF_Open)(kPdfTools, "PDF", kDocument.data(),
                                         static_cast<uint32_t>(kDocument.size()), &extractor),
              KRO_E_NO_VALUE)
        << c.name;
    ASSERT_NE(extractor, nullptr) << c.name;
    if (c.extractorCloseFails) {
      fail("PdfSecureClose");
      // Drops the earlier calls, so the check sees only the handle's one close attempt.
      ServicesHost::Get().TakeCalls();
      // The handle ends all the same; the document stays in the facet.
      EXPECT_EQ(BIND(ZARN_SigExtrPDF_Close)(extractor), KRO_OK) << c.name;
      EXPECT_EQ(ServicesHost::Get().TakeCalls(), Log{"PdfSecureClose doc1"}) << c.name;
      // Cleared before release, so release's own close of doc1 succeeds.
      fail("");
    }
    ServicesHost::Get().TakeCalls();
    EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK) << c.name;
    EXPECT_EQ(ServicesHost::Get().TakeCalls(), c.release) << c.name;
  }
}

TEST_F(ZarnPdfTest, ExtractionWithoutRecords) {
  ASSERT_EQ(Init(), KRO_OK);
  // An unsigned document has no records, yet the steps after its Open succeed.
  EXPECT_EQ(Extract(kDocument, KRO_E_NO_VALUE).size(), 0u);
  const std::string signedPdf = Sign(kDocument, Appearance({{2, "A"}}));
  // Its three values make the library give no reader, force a read count, or return a lone
  // surrogate; each alone leaves the signed document without a record.
  auto script = Control<void (*)(int32_t, int32_t, int32_t)>("libPdfSecureAPI.so",
                                                               "Fake_Secure_Script");
  struct Case {
    const char* name;
    int32_t withoutReader, forcedRead, loneSurrogate;
  };
  for (const Case& c : {Case{"no reader", 1, 0, 0}, Case{"read above the buffer", 0, 100001, 0},
                        Case{"negative read", 0, -3, 0}, Case{"lone surrogate", 0, 0, 1}}) {
    script(c.withoutReader, c.forcedRead, c.loneSurrogate);
    EXPECT_EQ(Extract(signedPdf, KRO_E_NO_VALUE).size(), 0u) << c.name;
  }
  // Back to 0, 0, 0: the same document gives its one record again, so the losses came from the
  // script.
  script(0, 0, 0);
  EXPECT_EQ(Extract(signedPdf, KRO_OK).size(), 1u);
}

TEST_F(ZarnPdfTest, KindOneMadeAfterInitIsInitialised) {
  // Removed from the host's table, the signing library is not loaded by Init, which still
  // succeeds; put back, it is loaded by the first Open.
  ServicesHost::Get().libraries.erase("libPdfSecureAPI.so");
  ASSERT_EQ(Init(), KRO_OK);
  ServicesHost::Get().libraries["libPdfSecureAPI.so"] = FakePath("libPdfSecureAPI.so");
  ServicesHost::Get().TakeCalls();
  ZarnHandle h = OpenEmbedder(kDocument);
  // That Open initialises and registers just as Init would have.
  EXPECT_EQ(Calls({"PdfSecureInit", "PdfRegister"}),
            (std::vector<std::string>{"PdfSecureInitialize", "PdfRegisterSignatureHandler"}));
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(h), KRO_OK);
}

// A late kind 1 whose handler cannot be registered is kept, as one made by
// Init would be: its Opens run without the handler, and the library is
// loaded and initialised once, not again at every Open.
TEST_F(ZarnPdfTest, KindOneMadeAfterInitKeepsAFailedInit) {
  ServicesHost& host = ServicesHost::Get();
  host.libraries.erase("libPdfSecureAPI.so");
  ASSERT_EQ(Init(), KRO_OK);
  host.libraries["libPdfSecureAPI.so"] = FakePath("libPdfSecureAPI.so");
  // Cleared so the check below counts only loads caused by the Opens.
  host.loads.clear();
  host.TakeCalls();
  // The failure is set only around the first Open, so a second load or registration would succeed
  // and show up in the calls.
  setenv("KRO_FAKE_FAIL", "PdfRegisterSignatureHandler", 1);
  ZarnHandle first = OpenEmbedder(kDocument);
  unsetenv("KRO_FAKE_FAIL");
  ASSERT_NE(first, nullptr);
  ZarnHandle second = OpenEmbedder(kDocument);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(host.loads, std::vector<std::string>{"libPdfSecureAPI.so"});
  EXPECT_EQ(Calls({"PdfSecureInit", "PdfRegister"}),
            (std::vector<std::string>{"PdfSecureInitialize", "PdfRegisterSignatureHandler"}));
  std::vector<std::string> items(48);
  const ByteStringList list = Items(items);
  // Prepare fails without a handler, and HostSign is never reached.
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(second, &list), KRO_E_FAILED);
  EXPECT_EQ(g_signCalls, 0);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(first), KRO_OK);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(second), KRO_OK);
}

// Each family takes only its own handles: a PDF handle given to another
// family, or another family's handle given to a PDF family, is refused
// before any module is reached. The entries that two kinds share serve
// both: the report and the close of validation and content extraction, and
// the close of the embedder and the PKCS#7 envelope.
TEST_F(ZarnPdfTest, HandlesOfOtherFamiliesAreRefused) {
  ASSERT_EQ(Init(), KRO_OK);
  const auto size = static_cast<uint32_t>(kDocument.size());
  ZarnHandle embedder = OpenEmbedder(kDocument);
  ZarnHandle extractor = nullptr;
  EXPECT_EQ(BIND(ZARN_SigExtrPDF_Open)(kPdfTools, "PDF", kDocument.data(), size, &extractor),
            KRO_E_NO_VALUE);
  ZarnHandle validator = nullptr;
  ASSERT_EQ(BIND(ZARN_DocValidatorPDF_Open)(kPdfTools, "PDF", kDocument.data(), size, 2,
                                            &validator),
            KRO_OK);
  ZarnHandle content = nullptr;
  ASSERT_EQ(BIND(ZARN_PdfExpa_Open)(kPdfTools, "PDF", kDocument.data(), size, 2, &content),
            KRO_OK);
  ZarnHandle cipher = nullptr;
  ASSERT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, "f", 0, 0, nullptr, 0, nullptr, 0, &cipher),
            KRO_OK);
  ZarnHandle p7 = nullptr;
  ASSERT_EQ(BIND(ZARN_EncP7EnvelData_Open)(kTessaril, "f", &p7), KRO_OK);
  ZarnHandle tiff = nullptr;
  ASSERT_EQ(BIND(ZARN_TiffTxtParser_Open)(kTessaril, "f", &tiff), KRO_OK);
  // Seven handles, one of each kind.
  const ZarnHandle all[] = {embedder, extractor, validator, content, cipher, p7, tiff};
  for (ZarnHandle h : all) ASSERT_NE(h, nullptr);
  ServicesHost::Get().TakeCalls();

  std::vector<std::string> items(48);
  const ByteStringList list = Items(items);
  struct Call {
    const char* name;
    std::function<kroStatus(ZarnHandle)> run;
    std::vector<ZarnHandle> own;
  };
  // Each entry lists the handles it serves; every other handle has to be refused with
  // KRO_E_INVALID_ARG.
  const Call calls[] = {
      {"SigEmbPDF_PrepareDocument",
       [&](ZarnHandle h) { return BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list); }, {embedder}},
      {"SigEmbPDF_GetSignedDocument",
       [](ZarnHandle h) {
         const void* pdf = nullptr;
         int32_t length = 0;
         return BIND(ZARN_SigEmbPDF_GetSignedDocument)(h, &pdf, &length);
       },
       {embedder}},
      {"SigExtrPDF_GetSignatures",
       [](ZarnHandle h) {
         ByteStringList* lists = nullptr;
         int32_t count = 0;
         return BIND(ZARN_SigExtrPDF_GetSignatures)(h, &lists, &count);
       },
       {extractor}},
      {"DocValidatorPDF_GetReportXML",
       [](ZarnHandle h) {
         void* xml = nullptr;
         int32_t length = 0;
         return BIND(ZARN_DocValidatorPDF_GetReportXML)(h, &xml, &length);
       },
       {validator, content}},
      {"PdfExpa_GetReportXML",
       [](ZarnHandle h) {
         void* xml = nullptr;
         int32_t length = 0;
         return BIND(ZARN_PdfExpa_GetReportXML)(h, &xml, &length);
       },
       {validator, content}},
      {"Cipher_Encrypt", [](ZarnHandle h) { return BIND(ZARN_Cipher_Encrypt)(h, 1, 2, 3, 4); },
       {cipher}},
      {"EncP7EnvelData_Encode",
       [](ZarnHandle h) { return BIND(ZARN_EncP7EnvelData_Encode)(h, 1, 2); }, {p7}},
      {"TiffTxtParser_Initialize",
       [](ZarnHandle h) { return BIND(ZARN_TiffTxtParser_Initialize)(h, 1, 2); }, {tiff}},
      {"SigEmbPDF_Close", [](ZarnHandle h) { return BIND(ZARN_SigEmbPDF_Close)(h); },
       {embedder, p7}},
      {"SigExtrPDF_Close", [](ZarnHandle h) { return BIND(ZARN_SigExtrPDF_Close)(h); },
       {extractor}},
      {"PdfExpa_Close", [](ZarnHandle h) { return BIND(ZARN_PdfExpa_Close)(h); },
       {validator, content}},
      {"Cipher_Close", [](ZarnHandle h) { return BIND(ZARN_Cipher_Close)(h); }, {cipher}},
      {"EncP7Utils_Close", [](ZarnHandle h) { return BIND(ZARN_EncP7Utils_Close)(h); }, {p7}},
      {"TiffTxtParser_Close", [](ZarnHandle h) { return BIND(ZARN_TiffTxtParser_Close)(h); },
       {tiff}},
  };
  for (const Call& call : calls) {
    for (ZarnHandle h : all) {
      if (std::find(call.own.begin(), call.own.end(), h) != call.own.end()) continue;
      EXPECT_EQ(call.run(h), KRO_E_INVALID_ARG) << call.name;
    }
  }
  // No refusal made any recorded call.
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), std::vector<std::string>{});

  // Each report entry gives the handle's own report.
  void* xml = nullptr;
  int32_t length = 0;
  // The validation entry given the content handle returns the content report, rooted in
  // pdfmetadata.
  ASSERT_EQ(BIND(ZARN_DocValidatorPDF_GetReportXML)(content, &xml, &length), KRO_OK);
  EXPECT_EQ(TakeReport(xml, length).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pdfmetadata>", 0),
            0u);
  // The content entry given the validation handle returns the validation report.
  ASSERT_EQ(BIND(ZARN_PdfExpa_GetReportXML)(validator, &xml, &length), KRO_OK);
  EXPECT_EQ(
      TakeReport(xml, length).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DocValidationResult>", 0),
      0u);
  ServicesHost::Get().TakeCalls();
  // Each close entry runs the handle's own closing step.
  EXPECT_EQ(BIND(ZARN_PdfExpa_Close)(validator), KRO_OK);
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_Close)(content), KRO_OK);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(p7), KRO_OK);
  EXPECT_EQ(BIND(ZARN_EncP7EnvelData_Close)(embedder), KRO_OK);
  // Keeps the first word of each call, so the order of the four closing steps is compared.
  std::vector<std::string> steps;
  for (const std::string& call : Calls({"PdfValidatorDestroy", "ExpaDocDestroy",
                                         "EncP7EnvelData_Close", "PdfSecureClose"})) {
    steps.push_back(call.substr(0, call.find(' ')));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"PdfValidatorDestroyObject", "ExpaDocDestroyObject",
                                             "EncP7EnvelData_Close", "PdfSecureClose"}));
  // The remaining handles close through their own entries.
  EXPECT_EQ(BIND(ZARN_SigExtrPDF_Close)(extractor), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(cipher), KRO_OK);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Close)(tiff), KRO_OK);
}

// The handler cannot be registered: the embedder still opens, but the
// vendor cannot sign, and extraction finds no records.
TEST_F(ZarnPdfTest, WithoutARegisteredHandler) {
  // Set only around Init, so the registration fails but later loads are unaffected.
  setenv("KRO_FAKE_FAIL", "PdfRegisterSignatureHandler", 1);
  const kroStatus initialised = Init();
  unsetenv("KRO_FAKE_FAIL");
  ASSERT_EQ(initialised, KRO_OK);
  // The library is initialised and the registration still tried.
  EXPECT_EQ(Calls({"PdfSecureInit", "PdfRegister"}),
            (std::vector<std::string>{"PdfSecureInitialize", "PdfRegisterSignatureHandler"}));
  ZarnHandle h = OpenEmbedder(kDocument);
  std::vector<std::string> items(48);
  const ByteStringList list = Items(items);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_PrepareDocument)(h, &list), KRO_E_FAILED);
  EXPECT_EQ(g_signCalls, 0);
  EXPECT_EQ(BIND(ZARN_SigEmbPDF_Close)(h), KRO_OK);
  const std::string signedElsewhere =
      kDocument + "\n%KROSIG 41 - - 5349470a\n%%EOF\n";  // a signature line of the stand-in
  EXPECT_EQ(Extract(signedElsewhere, KRO_E_NO_VALUE).size(), 0u);
  // The library was initialised all the same, and is ended once.
  EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK);
  EXPECT_EQ(Calls({"PdfSecureUnInit"}), std::vector<std::string>{"PdfSecureUnInitialize"});
}

// Queues one message for the validator library to report at its next validation; reportedSize,
// when not -1, is the size the library claims for the message text.
void AddMessage(int32_t code, int32_t count, int32_t obj, int32_t page, const char* text,
                int32_t reportedSize = -1) {
  Control<void (*)(int32_t, int32_t, int32_t, int32_t, const char*, int32_t)>(
      "libPdfValidatorAPI.so", "Fake_Validator_AddMessage")(code, count, obj, page, text,
                                                           reportedSize);
}

TEST_F(ZarnPdfTest, ValidationReport) {
  ASSERT_EQ(Init(), KRO_OK);
  // 58 bytes give 80 base64 characters, broken by \r\n after 76, as m58 shows.
  const std::string message58(58, 'm');
  AddMessage(3, 1, 12, 1, message58.c_str());
  AddMessage(-5, 2, 0, 2, "Font <missing> & \"x\"");
  AddMessage(3, 1, 13, 1, "second of code 3");
  // A claimed size of 0x7FFFFFFF; the report still carries this message's text like the others.
  AddMessage(1, 1, 1, 1, "huge size claimed", 0x7FFFFFFF);
  ZarnHandle h = nullptr;
  ASSERT_EQ(BIND(ZARN_DocValidatorPDF_Open)(kPdfTools, "PDF", kDocument.data(),
                                            static_cast<uint32_t>(kDocument.size()), 2, &h),
            KRO_OK);
  ServicesHost::Get().TakeCalls();
  void* xml = nullptr;
  // A null length is refused before any call reaches the validator library.
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_GetReportXML)(h, &xml, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), std::vector<std::string>{});
  int32_t length = 0;
  ASSERT_EQ(BIND(ZARN_DocValidatorPDF_GetReportXML)(h, &xml, &length), KRO_OK);
  const std::string report = TakeReport(xml, length);
  const std::string m58 =
      "bW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1tbW1t\r\nbQ==";
  // Messages keep their order and get ids 1 to 4; ErrorCodes has one entry per distinct code,
  // ascending as -5, 1, 3, and code 3 takes the text of the first of its two messages; message
  // text is base64, so its markup characters need no escaping.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DocValidationResult>\n"
      "\n<AllValidatorMessages>\n"
      "\n<ValidatorMessage id=\"1\" ErrorCode=\"3\" Count=\"1\" ObjectNr=\"12\" PageNr=\"1\">\n"
      "<Message>" + m58 + "</Message>\n</ValidatorMessage>\n"
      "\n<ValidatorMessage id=\"2\" ErrorCode=\"-5\" Count=\"2\" ObjectNr=\"0\" PageNr=\"2\">\n"
      "<Message>Rm9udCA8bWlzc2luZz4gJiAieCI=</Message>\n</ValidatorMessage>\n"
      "\n<ValidatorMessage id=\"3\" ErrorCode=\"3\" Count=\"1\" ObjectNr=\"13\" PageNr=\"1\">\n"
      "<Message>c2Vjb25kIG9mIGNvZGUgMw==</Message>\n</ValidatorMessage>\n"
      "\n<ValidatorMessage id=\"4\" ErrorCode=\"1\" Count=\"1\" ObjectNr=\"1\" PageNr=\"1\">\n"
      "<Message>aHVnZSBzaXplIGNsYWltZWQ=</Message>\n</ValidatorMessage>\n"
      "\n</AllValidatorMessages>\n<ErrorCodes>\n"
      "<ErrorCode errorValue=\"-5\">Rm9udCA8bWlzc2luZz4gJiAieCI=</ErrorCode>\n"
      "<ErrorCode errorValue=\"1\">aHVnZSBzaXplIGNsYWltZWQ=</ErrorCode>\n"
      "<ErrorCode errorValue=\"3\">" + m58 + "</ErrorCode>\n"
      "</ErrorCodes>\n\n</DocValidationResult>\n";
  EXPECT_EQ(report, expected);
  EXPECT_TRUE(kro_test::IsWellFormedXml(report));
  // The message claiming 0x7FFFFFFF bytes is fetched with a size of 1048576.
  const auto calls = Calls({"PdfValidatorSet", "PdfValidatorValidate", "PdfValidatorClose",
                            "PdfValidatorErrorGetMessageA error4"});
  EXPECT_EQ(calls, (std::vector<std::string>{"PdfValidatorSetStopOnError validator1 0",
                                             "PdfValidatorSetReportingLevel validator1 3",
                                             "PdfValidatorValidate validator1",
                                             "PdfValidatorErrorGetMessageA error4 1048576",
                                             "PdfValidatorClose validator1"}));
  // The document is closed in the vendor library: a second report needs an Open.
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_GetReportXML)(h, &xml, &length), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_Close)(h), KRO_OK);
  EXPECT_EQ(Calls({"PdfValidatorDestroy"}),
            std::vector<std::string>{"PdfValidatorDestroyObject validator1"});
}

TEST_F(ZarnPdfTest, ValidationOpens) {
  ASSERT_EQ(Init(), KRO_OK);
  auto fail = Control<void (*)(const char*)>("libPdfValidatorAPI.so", "Fake_Fail");
  ZarnHandle h = nullptr;
  const std::string path = (folder_ / "v.pdf").string();
  // Length 0 with 1 as the last-but-one argument opens the text as a path through OpenW; v.pdf is
  // never written, and the Open still succeeds.
  ASSERT_EQ(BIND(ZARN_DocValidatorPDF_Open)(kPdfTools, "PDF", path.c_str(), 0, 1, &h), KRO_OK);
  EXPECT_EQ(Calls({"PdfValidatorOpen"}),
            std::vector<std::string>{"PdfValidatorOpenW validator1 " + path + " null 5121"});
  void* xml = nullptr;
  int32_t length = 0;
  ASSERT_EQ(BIND(ZARN_DocValidatorPDF_GetReportXML)(h, &xml, &length), KRO_OK);
  const std::string empty = TakeReport(xml, length);
  EXPECT_EQ(empty,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DocValidationResult>\n"
            "\n<AllValidatorMessages>\n\n</AllValidatorMessages>\n<ErrorCodes>\n</ErrorCodes>\n"
            "\n</DocValidationResult>\n");
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_Close)(h), KRO_OK);
  // With the memory open made to fail, Open returns KRO_E_NOT_INITIALISED and sets no handle,
  // unlike the signing families, which issue one.
  fail("PdfValidatorOpenMemA");
  ZarnHandle refused = nullptr;
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_Open)(kPdfTools, "PDF", "x", 1, 2, &refused),
            KRO_E_NOT_INITIALISED);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_Open)(kPdfTools, "PDF", "", 0, 1, &refused),
            KRO_E_NOT_INITIALISED);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(ZarnPdfTest, AnIncompleteLibraryServesNoHandle) {
  // The validator name now maps to the library that lacks an export.
  ServicesHost::Get().libraries["libPdfValidatorAPI.so"] =
      FakePath("libPdfValidatorIncomplete.so");
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle h = nullptr;
  // Init still succeeds, but Open refuses without any validator call.
  EXPECT_EQ(BIND(ZARN_DocValidatorPDF_Open)(kPdfTools, "PDF", "x", 1, 2, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(Calls({"PdfValidator"}), std::vector<std::string>{});
}

// The parser stand-in's script.
struct ParserScript {
  template <typename Fn>
  static Fn Get(const char* name) {
    return Control<Fn>("libPDFParser.so", name);
  }
  // A null text goes as a null pointer with length 0.
  static void Info(int32_t index, const std::u16string* text) {
    Get<void (*)(int32_t, const char16_t*, int32_t)>("Fake_Parser_SetInfo")(
        index, text != nullptr ? text->c_str() : nullptr,
        text != nullptr ? static_cast<int32_t>(text->size()) : 0);
  }
  static void Pages(int32_t n) { Get<void (*)(int32_t)>("Fake_Parser_SetPages")(n); }
  static void Image(int32_t page, const std::string& bytes) {
    Get<void (*)(int32_t, const char*, int32_t)>("Fake_Parser_AddImage")(
        page, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // hasPosition false passes 0, for a piece of text without a position.
  static void Text(int32_t page, const std::u16string* text, float y, const char* font,
                   float size, bool hasPosition = true) {
    Get<void (*)(int32_t, const char16_t*, int32_t, int32_t, float, const char*, float)>(
        "Fake_Parser_AddText")(page, text != nullptr ? text->c_str() : nullptr,
                               text != nullptr ? static_cast<int32_t>(text->size()) : 0,
                               hasPosition ? 1 : 0, y, font, size);
  }
};

std::string Report(ZarnHandle h) {
  void* xml = nullptr;
  int32_t length = 0;
  EXPECT_EQ(BIND(ZARN_PdfExpa_GetReportXML)(h, &xml, &length), KRO_OK);
  // An empty string when no report came, after the failed expectation.
  return xml != nullptr ? TakeReport(xml, length) : std::string();
}

TEST_F(ZarnPdfTest, ContentReport) {
  ASSERT_EQ(Init(), KRO_OK);
  using S = ParserScript;
  // The emoji is a surrogate pair in UTF-16 and has to come out as one four-byte UTF-8 character.
  const std::u16string title = u"Caf\u00e9 \U0001F600";
  const std::u16string author = u"A & B";
  S::Info(0, &title);
  S::Info(1, &author);
  S::Info(5, nullptr);
  S::Pages(4);
  S::Image(1, "\xFF\xD8\xFF");
  S::Image(3, "JPEG3a");
  S::Image(3, "JPEG3b");
  const std::u16string a = u"A", b = u"B", c = u"c", d = u"d", e = u"e";
  S::Text(1, &a, 700, "Helvetica", 12);
  S::Text(1, &b, 700, "Helvetica-Bold", 14);  // same height: the font stays
  S::Text(2, &c, 500, "Times", 10);
  S::Text(2, nullptr, 480, "Ignored", 99);      // no text: the font still follows
  S::Text(2, &d, 480, "Font<&\"'>", 9.5f, false);  // no position: no font change
  S::Text(2, &e, 300, "Courier", 8.25f);
  // Page 4 is selected but skipped, so it gets no content reset and no text element.
  S::Get<void (*)(int32_t)>("Fake_Parser_SkipPage")(4);
  // Year, month, day, hour, minute, second and UTC offset, which the report writes as attributes
  // in alphabetical order.
  const int16_t created[7] = {2024, 2, 29, 23, 59, 58, -60};
  const int16_t modified[7] = {2025, 1, 2, 3, 4, 5, 120};
  S::Get<void (*)(const int16_t*, const int16_t*)>("Fake_Parser_SetDates")(created, modified);
  // These appear in the report as encrypted='1', versionmajor='1' and versionminor='7'.
  S::Get<void (*)(int32_t, int32_t, int32_t)>("Fake_Parser_SetProperties")(1, 1, 7);

  ZarnHandle h = nullptr;
  ASSERT_EQ(BIND(ZARN_PdfExpa_Open)(kPdfTools, "PDF", kDocument.data(),
                                    static_cast<uint32_t>(kDocument.size()), 2, &h),
            KRO_OK);
  ServicesHost::Get().TakeCalls();
  const std::string report = Report(h);
  // Every image is typed jpg; each page with text gets one element, page 1 keeping Helvetica 12
  // since B shares A's height and page 2 ending on Courier 8.25; filesize is the 36 bytes given,
  // pagecount 4, imagecount 3, and info fields never set are empty.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pdfmetadata>\n<filepath></filepath>"
      "\n<extractimages count=\"3\">"
      "\n<extractimage id=\"1\" type=\"jpg\" page=\"1\">\n/9j/\n</extractimage>"
      "\n<extractimage id=\"2\" type=\"jpg\" page=\"3\">\nSlBFRzNh\n</extractimage>"
      "\n<extractimage id=\"3\" type=\"jpg\" page=\"3\">\nSlBFRzNi\n</extractimage>"
      "\n</extractimages>"
      "\n<extracttexts>"
      "\n<extracttext pagenr=\"1\" basicfontname=\"Helvetica\" fontsize=\"12\">\nQQpCCg==\n"
      "</extracttext>"
      "\n<extracttext pagenr=\"2\" basicfontname=\"Courier\" fontsize=\"8.25\">\nYwpkCmUK\n"
      "</extracttext>"
      "\n</extracttexts>"
      "\n<pdfproperties filesize='" + std::to_string(kDocument.size()) +
      "' encrypted='1' pagecount='4' imagecount='3' versionmajor='1' versionminor='7'>"
      "\n</pdfproperties>"
      "\n<title>Q2Fmw6kg8J+YgA==</title>\n<author>QSAmIEI=</author>\n<creator></creator>"
      "\n<producer></producer>\n<pdfsubject></pdfsubject>\n<keywords></keywords>"
      "\n<creationdate day='29' hour='23' minute='59' month='2' second='58' utcoffset='-60'"
      " year='2024'>\n</creationdate>"
      "\n<lastmodificationdate day='2' hour='3' minute='4' month='1' second='5'"
      " utcoffset='120' year='2025'>\n</lastmodificationdate>"
      "\n</pdfmetadata>\n";
  EXPECT_EQ(report, expected);
  EXPECT_TRUE(kro_test::IsWellFormedXml(report));
  // Each page is selected, its images stored and its content reset; the skipped page 4 is only
  // selected, and the document is closed in the vendor library after the last page.
  EXPECT_EQ(Calls({"ExpaDocSetPageNo", "ExpaImageStore", "ExpaContentReset", "ExpaDocClose"}),
            (std::vector<std::string>{
                "ExpaDocSetPageNo doc1 1", "ExpaImageStoreInMemoryA .jpg 0",
                "ExpaContentResetContent 1", "ExpaDocSetPageNo doc1 2",
                "ExpaContentResetContent 1", "ExpaDocSetPageNo doc1 3",
                "ExpaImageStoreInMemoryA .jpg 0", "ExpaImageStoreInMemoryA .jpg 0",
                "ExpaContentResetContent 1", "ExpaDocSetPageNo doc1 4", "ExpaDocClose doc1"}));
  // Closed in the vendor library after the report.
  void* xml = nullptr;
  int32_t length = 0;
  EXPECT_EQ(BIND(ZARN_PdfExpa_GetReportXML)(h, &xml, &length), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(BIND(ZARN_PdfExpa_Close)(h), KRO_OK);
  EXPECT_EQ(Calls({"ExpaDocDestroy"}), std::vector<std::string>{"ExpaDocDestroyObject doc1"});
}

TEST_F(ZarnPdfTest, ContentReportEdges) {
  ASSERT_EQ(Init(), KRO_OK);
  using S = ParserScript;
  // A font name with markup is escaped; its page's text is its only piece.
  S::Pages(1);
  const std::u16string a = u"a";
  S::Text(1, &a, 1, "F<1>", 10);
  const std::string path = (folder_ / "sized.pdf").string();
  std::ofstream(path) << std::string(1234, 'x');
  ZarnHandle h = nullptr;
  // Length 0 with 1 opens a path, and filesize is that file's size on disk, 1234.
  ASSERT_EQ(BIND(ZARN_PdfExpa_Open)(kPdfTools, "PDF", path.c_str(), 0, 1, &h), KRO_OK);
  std::string report = Report(h);
  EXPECT_NE(report.find("basicfontname=\"F&lt;1&gt;\""), std::string::npos) << report;
  EXPECT_NE(report.find("filesize='1234'"), std::string::npos);
  EXPECT_TRUE(kro_test::IsWellFormedXml(report));
  EXPECT_EQ(BIND(ZARN_PdfExpa_Close)(h), KRO_OK);

  // A path that cannot be sized reports 0.
  const std::string missing = (folder_ / "missing.pdf").string();
  // A missing file still opens here; only its size becomes 0.
  ASSERT_EQ(BIND(ZARN_PdfExpa_Open)(kPdfTools, "PDF", missing.c_str(), 0, 1, &h), KRO_OK);
  report = Report(h);
  EXPECT_NE(report.find("filesize='0'"), std::string::npos);
  EXPECT_EQ(BIND(ZARN_PdfExpa_Close)(h), KRO_OK);

  // An unpaired surrogate in a page's text fails the whole report.
  const std::u16string lone(1, static_cast<char16_t>(0xDC00));
  // The script keeps page 1's earlier piece; this adds one holding a lone low surrogate.
  S::Text(1, &lone, 2, "F", 10);
  ASSERT_EQ(BIND(ZARN_PdfExpa_Open)(kPdfTools, "PDF", "m", 1, 2, &h), KRO_OK);
  void* xml = nullptr;
  int32_t length = 0;
  EXPECT_EQ(BIND(ZARN_PdfExpa_GetReportXML)(h, &xml, &length), KRO_E_DECODE);
  // A failed report leaves the output pointer null.
  EXPECT_EQ(xml, nullptr);
  EXPECT_EQ(BIND(ZARN_PdfExpa_Close)(h), KRO_OK);

  // A page count the parser cannot back up: pages that cannot be selected
  // are skipped.
  S::Pages(0);
  // Zero pages are scripted, but the page count given is 3.
  S::Get<void (*)(int32_t)>("Fake_Parser_SetPageCount")(3);
  ASSERT_EQ(BIND(ZARN_PdfExpa_Open)(kPdfTools, "PDF", "m", 1, 2, &h), KRO_OK);
  report = Report(h);
  // Neither an image nor a text element is written.
  EXPECT_NE(report.find("\n<extractimages count=\"0\">\n</extractimages>\n<extracttexts>\n"
                        "</extracttexts>"),
            std::string::npos);
  EXPECT_EQ(BIND(ZARN_PdfExpa_Close)(h), KRO_OK);

  auto fail = Control<void (*)(const char*)>("libPDFParser.so", "Fake_Fail");
  // The memory open fails, so Open returns KRO_E_NOT_INITIALISED and leaves the handle null.
  fail("ExpaDocOpenMemA");
  ZarnHandle refused = nullptr;
  EXPECT_EQ(BIND(ZARN_PdfExpa_Open)(kPdfTools, "PDF", "m", 1, 2, &refused), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(refused, nullptr);
}

}  // namespace
