// The ZARN_ interface through the shared module, with stand-ins of the
// outside modules recording what reaches them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "services/api/zarn_api.h"
#include "services_host.h"

using kro_test::ServicesHost;

namespace {

// Binds the module export of the same name with the header's declared type, so a changed signature
// fails at compile time. #name gives the export string.
#define BIND(name) ServicesHost::Get().Bind<decltype(&name)>(#name)

// The provider under which the cipher, PKCS7 and TIFF modules are found. The PDF kinds report a
// different provider.
const char* kTessaril = "Brenhold Tessaril AG";

// Takes ownership of a text array as the module hands it over. Each entry and then the array
// itself are released with std::free, so each returned array goes through here exactly once.
std::vector<std::string> Texts(char** array, int32_t count) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < count; ++i) {
    out.emplace_back(array[i]);
    std::free(array[i]);
  }
  std::free(array);
  return out;
}

class ZarnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServicesHost& host = ServicesHost::Get();
    host.libraries = {
        {"kroCipher.ols", std::string(KRO_FAKES_DIR) + "/kroCipher.ols"},
        {"kroEncP7.ols", std::string(KRO_FAKES_DIR) + "/kroEncP7.ols"},
        {"kroTiffTxtParser.ols", std::string(KRO_FAKES_DIR) + "/kroTiffTxtParser.ols"},
    };
    host.loadResults.clear();
    host.loads.clear();
    host.unusable = 0;
    host.readResult = KRO_OK;
    folder_ = std::filesystem::temp_directory_path() / ("kro-services-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    host.fontPath = (folder_ / "font.ttf").string();
    std::ofstream(host.fontPath) << "FONT";
    host.TakeCalls();
  }
  // Release runs after every test, even one that never called Init, so the next test starts with
  // nothing loaded. Release must succeed in both cases.
  void TearDown() override {
    EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK);
    std::filesystem::remove_all(folder_);
  }
  kroStatus Init() {
    const kroServices::HostServiceTable table = ServicesHost::Get().Table();
    return BIND(ZARN_InitApplications)(&table);
  }
  // The parameters 3 and 4 and the two-byte IV "IV" opened here reappear in every expected cipher
  // record below.
  ZarnHandle OpenCipher(const char* key = "K1", int32_t keyLength = 2) {
    ZarnHandle h = nullptr;
    EXPECT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, "Korvalis Cipher Suite", 3, 4, key, keyLength,
                                     "IV", 2, &h),
              KRO_OK);
    return h;
  }
  ZarnHandle OpenP7() {
    ZarnHandle h = nullptr;
    EXPECT_EQ(BIND(ZARN_EncP7EnvelData_Open)(kTessaril, "x", &h), KRO_OK);
    return h;
  }
  ZarnHandle OpenTiff() {
    ZarnHandle h = nullptr;
    EXPECT_EQ(BIND(ZARN_TiffTxtParser_Open)(kTessaril, "x", &h), KRO_OK);
    return h;
  }

  std::filesystem::path folder_;
};

// Runs first: nothing is loaded before the host hands in its table.
TEST_F(ZarnTest, AnOpenBeforeInitLoadsNothing) {
  ZarnHandle h = nullptr;
  // With no table there is no loadModule, so Open refuses and the host sees no load attempt.
  EXPECT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, "f", 0, 0, nullptr, 0, nullptr, 0, &h),
            KRO_E_INVALID_ARG);
  EXPECT_EQ(h, nullptr);
  EXPECT_TRUE(ServicesHost::Get().loads.empty());
}

TEST_F(ZarnTest, InitCreatesTheModulesAndReadsTheFont) {
  const kroServices::HostServiceTable good = ServicesHost::Get().Table();
  kroServices::HostServiceTable noLoad = good;
  noLoad.words[kroServices::kWordLoadModule] = nullptr;
  kroServices::HostServiceTable noUnusable = good;
  noUnusable.words[kroServices::kWordOnFileUnusable] = nullptr;
  // A null table, and tables lacking loadModule or onFileUnusable, are refused before anything
  // loads.
  EXPECT_EQ(BIND(ZARN_InitApplications)(nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_InitApplications)(&noLoad), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_InitApplications)(&noUnusable), KRO_E_INVALID_ARG);
  // The PDF libraries are missing: the loop stops at kind 1, the font is
  // still read, and the other kinds come with their first Open.
  ASSERT_EQ(Init(), KRO_OK);
  // libPdfSecureAPI.so is not in the host's libraries, so its loadModule answers KRO_E_NO_VALUE
  // and no further names are tried.
  const std::vector<std::string> firstLoads = {"libPdfSecureAPI.so"};
  EXPECT_EQ(ServicesHost::Get().loads, firstLoads);
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), std::vector<std::string>{"readFile kroDefaultFont.ttf"});
  ZarnHandle h = OpenCipher();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ServicesHost::Get().loads.back(), "kroCipher.ols");
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(h), KRO_OK);
  // A failing read is Init's result.
  ServicesHost::Get().readResult = KRO_E_ACCESS_DENIED;
  EXPECT_EQ(Init(), KRO_E_ACCESS_DENIED);
}

TEST_F(ZarnTest, ProvidersAndFormatsOfEachKind) {
  struct Case {
    const char* name;
    decltype(&ZARN_Cipher_GetProviders) providers;
    decltype(&ZARN_Cipher_GetFormats) formats;
    const char* provider;
    const char* format;
  };
  // The four PDF kinds answer with one provider and format; each Tessaril kind answers with its
  // own format.
  const Case cases[] = {
      {"embedder", BIND(ZARN_SigEmbPDF_GetProviders), BIND(ZARN_SigEmbPDF_GetFormats),
       "PDF Tools AG", "PDF"},
      {"extractor", BIND(ZARN_SigExtrPDF_GetProviders), BIND(ZARN_SigExtrPDF_GetFormats),
       "PDF Tools AG", "PDF"},
      {"validator", BIND(ZARN_DocValidatorPDF_GetProviders),
       BIND(ZARN_DocValidatorPDF_GetFormats), "PDF Tools AG", "PDF"},
      {"content", BIND(ZARN_PdfExpa_GetProviders), BIND(ZARN_PdfExpa_GetFormats),
       "PDF Tools AG", "PDF"},
      {"cipher", BIND(ZARN_Cipher_GetProviders), BIND(ZARN_Cipher_GetFormats), kTessaril,
       "Korvalis Cipher Suite"},
      {"pkcs7", BIND(ZARN_EncP7_GetProviders), BIND(ZARN_EncP7_GetFormats), kTessaril,
       "Korvalis PKCS7 Encoder"},
      {"tiff", BIND(ZARN_TiffTxtParser_GetProviders), BIND(ZARN_TiffTxtParser_GetFormats),
       kTessaril, "Korvalis TiffTxtParser"},
  };
  for (const Case& c : cases) {
    char** array = nullptr;
    int32_t count = -1;
    ASSERT_EQ(c.providers(&array, &count), KRO_OK) << c.name;
    EXPECT_EQ(Texts(array, count), std::vector<std::string>{c.provider}) << c.name;
    ASSERT_EQ(c.formats(c.provider, &array, &count), KRO_OK) << c.name;
    EXPECT_EQ(Texts(array, count), std::vector<std::string>{c.format}) << c.name;
    // A null provider or a null array pointer is refused for every kind.
    EXPECT_EQ(c.formats(nullptr, &array, &count), KRO_E_INVALID_ARG) << c.name;
    EXPECT_EQ(c.providers(nullptr, &count), KRO_E_INVALID_ARG) << c.name;
  }
  // Kinds 1 and 2 answer for any provider; the others only for their own.
  char** array = nullptr;
  int32_t count = -1;
  ASSERT_EQ(BIND(ZARN_SigEmbPDF_GetFormats)("", &array, &count), KRO_OK);
  EXPECT_EQ(Texts(array, count), std::vector<std::string>{"PDF"});
  // A foreign provider gets KRO_OK with an empty list rather than an error.
  ASSERT_EQ(BIND(ZARN_DocValidatorPDF_GetFormats)(kTessaril, &array, &count), KRO_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(BIND(ZARN_Cipher_GetFormats)("PDF Tools AG", &array, &count), KRO_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(ZarnTest, CipherCallsCarryTheStoredParametersKeyAndIv) {
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle h = OpenCipher("KEY", 3);
  ServicesHost::Get().TakeCalls();
  auto& bind = ServicesHost::Get();
  EXPECT_EQ(bind.Bind<decltype(&ZARN_Cipher_Encrypt)>("ZARN_Cipher_Encrypt")(h, 10, 11, 12, 13),
            KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_Decrypt)(h, 1, 2, 3, 4), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_EncryptFile)(h, 1, 2, 3, 4), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_DecryptFile)(h, 1, 2, 3, 4), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_EncryptRSA)(h, 5, 6, 7, 8), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_EncryptBlock_Init)(h), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_DecryptBlock_Init)(h), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_EncryptBlock_Update)(h, 1, 2, 3, 4), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_DecryptBlock_Update)(h, 5, 6, 7, 8), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_EncryptBlock_Final)(h, 9, 10), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_DecryptBlock_Final)(h), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_GetRandom)(h, 11, 12), KRO_OK);
  // Pointer-sized words pass through whole.
  const ZarnWord wide = static_cast<ZarnWord>(0x123456789ABCLL);
  EXPECT_EQ(BIND(ZARN_Cipher_GetRandom)(h, wide, 0), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(h), KRO_OK);
  const std::vector<std::string> expected = {
      "kroCipher_Encrypt 0 3 4 10 11 'KEY'/3 'IV'/2 12 13",
      "kroCipher_Decrypt 0 3 4 1 2 'KEY'/3 'IV'/2 3 4",
      "kroCipher_EncryptFile 0 3 4 1 2 'KEY'/3 'IV'/2 3 4",
      "kroCipher_DecryptFile 0 3 4 1 2 'KEY'/3 'IV'/2 3 4",
      "kroCipher_EncryptRSA 0 5 6 'KEY'/3 7 8",
      "kroCipher_EncryptBlock_Init 0 3 4 'KEY'/3 'IV'/2",
      "kroCipher_DecryptBlock_Init 0 3 4 'KEY'/3 'IV'/2",
      "kroCipher_EncryptBlock_Update 0 1 2 3 4",
      "kroCipher_DecryptBlock_Update 0 5 6 7 8",
      "kroCipher_EncryptBlock_Final 0 9 10",
      "kroCipher_DecryptBlock_Final 0",
      "kroCipher_GetRandom 0 11 12",
      "kroCipher_GetRandom 0 " + std::to_string(wide) + " 0",
      "kroCipher_Close 0",
  };
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), expected);
}

// The kind's binding is shared: an Open with key length 0 keeps the key of
// an earlier Open, while the parameters are replaced for every handle.
TEST_F(ZarnTest, CipherOpenWithoutKeyKeepsTheEarlierKey) {
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle first = OpenCipher("OLD", 3);
  ZarnHandle second = nullptr;
  // Key length 0 counts as no key even though "NEW" is passed; the IV is also absent.
  ASSERT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, "f", 7, 8, "NEW", 0, nullptr, 0, &second), KRO_OK);
  ServicesHost::Get().TakeCalls();
  EXPECT_EQ(BIND(ZARN_Cipher_EncryptBlock_Init)(first), KRO_OK);
  // The first handle now carries the second Open's parameters 7 and 8, but still the key "OLD" and
  // the IV "IV".
  EXPECT_EQ(ServicesHost::Get().TakeCalls(),
            std::vector<std::string>{"kroCipher_EncryptBlock_Init 0 7 8 'OLD'/3 'IV'/2"});
  ZarnHandle h = nullptr;
  // Negative key or IV lengths and a null format are refused, and each leaves h null.
  EXPECT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, "f", 0, 0, "K", -1, nullptr, 0, &h),
            KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, "f", 0, 0, nullptr, 0, "I", -5, &h),
            KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, nullptr, 0, 0, nullptr, 0, nullptr, 0, &h),
            KRO_E_INVALID_ARG);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(first), KRO_OK);
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(second), KRO_OK);
}

TEST_F(ZarnTest, Pkcs7ContextWordBelongsToTheKind) {
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle first = OpenP7();
  ZarnHandle second = OpenP7();
  ServicesHost::Get().TakeCalls();
  // An EnvelData handle is accepted by the SignedData call too, which is one of the shared cases.
  EXPECT_EQ(BIND(ZARN_EncP7EnvelData_Encode)(first, 1, 2), KRO_OK);
  EXPECT_EQ(BIND(ZARN_EncP7EnvelData_AddKeyTransRecipientInfo)(second, 1, 2, 3, 4, 5, 6, 7, 8),
            KRO_OK);
  EXPECT_EQ(BIND(ZARN_EncP7SignedData_AddSignerInfo)(first, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10),
            KRO_OK);
  EXPECT_EQ(BIND(ZARN_EncP7EnvelData_Close)(first), KRO_OK);
  ZarnHandle utils = nullptr;
  ASSERT_EQ(BIND(ZARN_EncP7Utils_Open)(kTessaril, "f", 40, 41, &utils), KRO_OK);
  EXPECT_EQ(BIND(ZARN_EncP7Utils_Attach)(utils, 1, 2, 3, 4), KRO_OK);
  EXPECT_EQ(BIND(ZARN_EncP7Utils_Close)(utils), KRO_OK);
  // Utils_Open's context replaced the kind's word, so closing the second handle carries 1003, not
  // 1002.
  EXPECT_EQ(BIND(ZARN_EncP7SignedData_Close)(second), KRO_OK);
  // The second Open's context (1002) replaced the first's for both handles.
  const std::vector<std::string> expected = {
      "EncP7EnvelData_Encode 1002 1 2",
      "EncP7EnvelData_AddKeyTransRecipientInfo 1002 1 2 3 4 5 6 7 8",
      "EncP7SignedData_AddSignerInfo 1002 1 2 3 4 5 6 7 8 9 10",
      "EncP7EnvelData_Close 1002",
      "EncP7Utils_Open 40 41 1003",
      "EncP7Utils_Attach 1003 1 2 3 4",
      "EncP7Utils_Close 1003",
      "EncP7SignedData_Close 1003",
  };
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), expected);
}

TEST_F(ZarnTest, TiffCallsGoThroughTheModulesTable) {
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle h = OpenTiff();
  // Open itself never calls the module; only the first creation of the
  // kind's facet asked it to fill its table.
  const auto opening = ServicesHost::Get().TakeCalls();
  EXPECT_EQ(std::count(opening.begin(), opening.end(), "TiffTxtParser_InitFacet"), 1);
  // The facet already exists, so a second Open records nothing at all.
  ZarnHandle again = OpenTiff();
  EXPECT_TRUE(ServicesHost::Get().TakeCalls().empty());
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Initialize)(h, 1, 2), KRO_OK);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Uninitalize)(h, 3), KRO_OK);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_File)(again, 1, 2, 3, 4, 5), KRO_OK);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Buffer)(h, 1, 2, 3, 4, 5, 6), KRO_OK);
  // Table calls record only their arguments, with no handle or context word.
  const std::vector<std::string> expected = {"Initialize 1 2", "Uninitialize 3",
                                             "File 1 2 3 4 5", "Buffer 1 2 3 4 5 6"};
  EXPECT_EQ(ServicesHost::Get().TakeCalls(), expected);
  // Closing a TIFF handle reaches no module function.
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Close)(h), KRO_OK);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Close)(again), KRO_OK);
  EXPECT_TRUE(ServicesHost::Get().TakeCalls().empty());
}

// Each family takes only its own handles (and the documented shared ones);
// 0, closed and foreign handles are refused without reaching a module.
TEST_F(ZarnTest, HandlesOfOtherFamiliesClosedOrZeroAreRefused) {
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle cipher = OpenCipher();
  ZarnHandle p7 = OpenP7();
  ZarnHandle tiff = OpenTiff();
  // The address of a local stands for a handle the library never issued.
  int bogus = 0;
  ZarnHandle closed = OpenCipher();
  ASSERT_EQ(BIND(ZARN_Cipher_Close)(closed), KRO_OK);
  ServicesHost::Get().TakeCalls();
  struct Call {
    const char* name;
    std::function<kroStatus(ZarnHandle)> run;
    ZarnHandle own;
  };
  const Call calls[] = {
      {"Cipher_Encrypt", [](ZarnHandle h) { return BIND(ZARN_Cipher_Encrypt)(h, 1, 2, 3, 4); },
       cipher},
      {"Cipher_DecryptBlock_Final", [](ZarnHandle h) { return BIND(ZARN_Cipher_DecryptBlock_Final)(h); },
       cipher},
      {"EncP7EnvelData_Encode", [](ZarnHandle h) { return BIND(ZARN_EncP7EnvelData_Encode)(h, 1, 2); },
       p7},
      {"EncP7Utils_Attach", [](ZarnHandle h) { return BIND(ZARN_EncP7Utils_Attach)(h, 1, 2, 3, 4); },
       p7},
      {"TiffTxtParser_File",
       [](ZarnHandle h) { return BIND(ZARN_TiffTxtParser_File)(h, 1, 2, 3, 4, 5); }, tiff},
      {"SigEmbPDF_PrepareDocument",
       [](ZarnHandle h) { return BIND(ZARN_SigEmbPDF_PrepareDocument)(h, nullptr); }, nullptr},
      {"SigExtrPDF_GetSignatures",
       [](ZarnHandle h) {
         ByteStringList* list = nullptr;
         int32_t count = 0;
         return BIND(ZARN_SigExtrPDF_GetSignatures)(h, &list, &count);
       },
       nullptr},
      {"DocValidatorPDF_GetReportXML",
       [](ZarnHandle h) {
         void* xml = nullptr;
         int32_t length = 0;
         return BIND(ZARN_DocValidatorPDF_GetReportXML)(h, &xml, &length);
       },
       nullptr},
      {"Cipher_Close", [](ZarnHandle h) { return BIND(ZARN_Cipher_Close)(h); }, cipher},
      {"EncP7EnvelData_Close", [](ZarnHandle h) { return BIND(ZARN_EncP7EnvelData_Close)(h); },
       p7},
      {"TiffTxtParser_Close", [](ZarnHandle h) { return BIND(ZARN_TiffTxtParser_Close)(h); },
       tiff},
      {"DocValidatorPDF_Close", [](ZarnHandle h) { return BIND(ZARN_DocValidatorPDF_Close)(h); },
       nullptr},
  };
  for (const Call& call : calls) {
    // Every handle except the call's own is tried. The PDF calls have no own handle here, so they
    // are refused all six.
    for (ZarnHandle h : {ZarnHandle{nullptr}, ZarnHandle{&bogus}, closed, cipher, p7, tiff}) {
      if (h != nullptr && h == call.own) continue;
      EXPECT_EQ(call.run(h), KRO_E_INVALID_ARG) << call.name;
    }
  }
  EXPECT_TRUE(ServicesHost::Get().TakeCalls().empty());
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(cipher), KRO_OK);
  // A second Close of the same handle is refused.
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(cipher), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_EncP7EnvelData_Close)(p7), KRO_OK);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Close)(tiff), KRO_OK);
}

TEST_F(ZarnTest, ModulesThatCannotServeGiveNoHandle) {
  ASSERT_EQ(Init(), KRO_OK);
  ServicesHost& host = ServicesHost::Get();
  ZarnHandle h = nullptr;
  // A module file lacking one bound name.
  host.libraries["kroCipher.ols"] = std::string(KRO_FAKES_DIR) + "/kroCipherNoClose.ols";
  EXPECT_EQ(BIND(ZARN_Cipher_Open)(kTessaril, "f", 0, 0, nullptr, 0, nullptr, 0, &h),
            KRO_E_INVALID_ARG);
  // An unusable file: the host is told.
  host.loadResults["kroEncP7.ols"] = KRO_E_FILE_UNUSABLE;
  EXPECT_EQ(BIND(ZARN_EncP7EnvelData_Open)(kTessaril, "f", &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(host.unusable, 1);
  // An unknown provider has no library.
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Open)("Someone Else", "f", &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, nullptr);
}

// A module that names another provider is stored under that name, so the
// Open for the table's provider finds nothing.
TEST_F(ZarnTest, ModuleNamingAnotherProviderIsNotFound) {
  ASSERT_EQ(Init(), KRO_OK);
  ServicesHost& host = ServicesHost::Get();
  host.libraries["kroTiffTxtParser.ols"] = std::string(KRO_FAKES_DIR) + "/kroTiffOther.ols";
  ZarnHandle h = nullptr;
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Open)(kTessaril, "f", &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, nullptr);
}

TEST_F(ZarnTest, MissingTableFunctionIsUnavailableNotACall) {
  ASSERT_EQ(Init(), KRO_OK);
  ServicesHost::Get().libraries["kroTiffTxtParser.ols"] =
      std::string(KRO_FAKES_DIR) + "/kroTiffNoFile.ols";
  ZarnHandle h = OpenTiff();
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_File)(h, 1, 2, 3, 4, 5), KRO_E_UNAVAILABLE);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Buffer)(h, 1, 2, 3, 4, 5, 6), KRO_OK);
  EXPECT_EQ(BIND(ZARN_TiffTxtParser_Close)(h), KRO_OK);
}

// Release closes what is still open before the libraries go, and frees each
// library once; a later Open loads it again.
TEST_F(ZarnTest, ReleaseEndsOpenHandlesBeforeUnloading) {
  ASSERT_EQ(Init(), KRO_OK);
  ZarnHandle p7 = OpenP7();
  ZarnHandle cipher = OpenCipher();
  ZarnHandle second = OpenCipher();
  ServicesHost::Get().TakeCalls();
  EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK);
  // After Release every handle is refused, including those never closed.
  EXPECT_EQ(BIND(ZARN_EncP7EnvelData_Encode)(p7, 1, 2), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(cipher), KRO_E_INVALID_ARG);
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(second), KRO_E_INVALID_ARG);
  const auto unloads = ServicesHost::Get().TakeCalls();
  // Two libraries were loaded, so two unloads are recorded, though the cipher library had two open
  // handles.
  EXPECT_EQ(std::count(unloads.begin(), unloads.end(), "unloaded"), 2);
  ServicesHost::Get().loads.clear();
  ZarnHandle again = OpenCipher();
  ASSERT_NE(again, nullptr);
  // Release forgets the loaded library, so the next Open loads it anew.
  EXPECT_EQ(ServicesHost::Get().loads, std::vector<std::string>{"kroCipher.ols"});
  EXPECT_EQ(BIND(ZARN_Cipher_Close)(again), KRO_OK);
}

// The host's table here carries no class loader.
TEST_F(ZarnTest, JavaLibrariesNeedTheHostsClassLoader) {
  ASSERT_EQ(Init(), KRO_OK);
  // Without a class loader in the table, the Java bridge answers KRO_E_JNI_BRIDGE.
  EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), KRO_E_JNI_BRIDGE);
}

}  // namespace
