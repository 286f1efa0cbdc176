// The OID registry as the host loads it: kroObjIdRegistry.ols by file name,
// exports bound by name. The "oid.cfg" states run each in a process of its
// own, since what the module loaded lasts for the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/module_library.h"
#include "modules/oid/oid_exports.h"
#include "tests/modules/oid/oid_test_support.h"

namespace {

TEST(OidModule, ExportsBindByName) {
  std::string error;
  const auto module = krohost::ModuleLibrary::Load(KRO_OID_MODULE, &error);
  ASSERT_NE(module, nullptr) << error;
  int ordinal = 0;
  const char* previous = "";
  for (const oidreg::ExportName& e : oidreg::kExports) {
    EXPECT_EQ(e.ordinal, ++ordinal);
    EXPECT_LT(std::strcmp(previous, e.name), 0) << "ordinals follow the names' order";
    EXPECT_NE(module->Bind(e.name), nullptr) << e.name;
    previous = e.name;
  }
  EXPECT_EQ(ordinal, 11);
}

// The module's exports, bound by name, and what the checks found wrong.
class Client {
 public:
  explicit Client(const krohost::ModuleLibrary& m)
      : init(m.BindAs<oidreg::InitFn>("kroOIDMgr_Init")),
        getValue(m.BindAs<oidreg::GetValueFn>("kroOIDMgr_GetValue")),
        getOid(m.BindAs<oidreg::GetOidFn>("kroOIDMgr_GetOID")),
        uriToOid(m.BindAs<oidreg::LookupFn>("kroOIDMgr_URI2OID")),
        sigToName(m.BindAs<oidreg::Sig2NameInfoFn>("kroOIDMgr_Sig2NameInfo")) {}

  void Expect(bool ok, int line, const char* what) {
    if (!ok) std::fprintf(stderr, "line %d: %s\n", line, what);
    failed_ = failed_ || !ok;
  }
  bool failed() const { return failed_; }

  // Status of a lookup, with its result text (freed).
  kroStatus Value(const std::string& oid, std::string* provider, std::string* name) {
    void* p = nullptr;
    void* n = nullptr;
    int32_t pl = 0;
    int32_t nl = 0;
    const kroStatus s = getValue(oid.data(), static_cast<int32_t>(oid.size()), &p, &pl, &n, &nl);
    if (s == KRO_OK) {
      provider->assign(static_cast<char*>(p), static_cast<size_t>(pl));
      name->assign(static_cast<char*>(n), static_cast<size_t>(nl));
      std::free(p);
      std::free(n);
    }
    return s;
  }
  kroStatus Lookup(oidreg::LookupFn fn, const std::string& key, std::string* out) {
    void* p = nullptr;
    int32_t l = 0;
    const kroStatus s = fn(key.data(), static_cast<int32_t>(key.size()), &p, &l);
    if (s == KRO_OK) {
      out->assign(static_cast<char*>(p), static_cast<size_t>(l));
      std::free(p);
    }
    return s;
  }
  kroStatus SigToName(const char* signature, const char* digest) {
    ByteString pairs[3] = {};
    pairs[oidreg::kSigParamDigestName] = {static_cast<int32_t>(std::strlen(digest)),
                                          reinterpret_cast<unsigned char*>(const_cast<char*>(digest))};
    pairs[oidreg::kSigParamSignatureName] = {
        static_cast<int32_t>(std::strlen(signature)),
        reinterpret_cast<unsigned char*>(const_cast<char*>(signature))};
    SignatureNameRequest request{};
    request.words[oidreg::kSigRequestParametersWord] = pairs;
    ByteString* oids = nullptr;
    int32_t count = 0;
    ByteStringList names{};
    const kroStatus s = sigToName(&request, &oids, &count, &names);
    for (int32_t i = 0; i < count; ++i) std::free(oids[i].bytes);
    std::free(oids);
    for (int32_t i = 0; i < names.count; ++i) std::free(names.items[i].bytes);
    std::free(names.items);
    return s;
  }

  oidreg::InitFn init;
  oidreg::GetValueFn getValue;
  oidreg::GetOidFn getOid;
  oidreg::LookupFn uriToOid;
  oidreg::Sig2NameInfoFn sigToName;

 private:
  bool failed_ = false;
};

#define CHECK_THAT(client, condition) (client).Expect((condition), __LINE__, #condition)

const std::string kSha1Uri = "http://www.w3.org/2000/09/xmldsig#sha1";
const std::string kRsaSha256 = "1.2.840.113549.1.1.11";

enum class State { kBeforeInit, kAbsent, kEmpty, kValid, kMalformed };

// Runs in the child: loads the module in a fresh working directory with
// "oid.cfg" in the given state and checks the exports. Exits 0 when all hold.
[[noreturn]] void RunState(State state) {
  oidtest::WorkingDir dir;
  if (state == State::kEmpty) dir.Write("oid.cfg", "");
  if (state == State::kValid || state == State::kBeforeInit) {
    dir.Write("oid.cfg", oidtest::kSampleConfig);
  }
  if (state == State::kMalformed) dir.Write("oid.cfg", "[1.2.3]\nName=caf\xC3\xA9\n");
  std::string error;
  const auto module = krohost::ModuleLibrary::Load(KRO_OID_MODULE, &error);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  Client c(*module);
  std::string a;
  std::string b;
  switch (state) {
    case State::kBeforeInit:
      CHECK_THAT(c, c.Lookup(c.uriToOid, kSha1Uri, &a) == KRO_E_NO_VALUE);
      CHECK_THAT(c, c.SigToName("rsaEncryption", "SHA-256") == KRO_E_NO_VALUE);
      CHECK_THAT(c, c.Value(kRsaSha256, &a, &b) == KRO_E_DECODE);
      CHECK_THAT(c, c.Lookup(c.getOid, "sha256WithRSAEncryption", &a) == KRO_E_DECODE);
      CHECK_THAT(c, c.init() == KRO_OK);
      CHECK_THAT(c, c.Lookup(c.uriToOid, kSha1Uri, &a) == KRO_OK && a == "1.3.14.3.2.26");
      break;
    case State::kAbsent:
      CHECK_THAT(c, c.init() == KRO_E_DECODE);
      CHECK_THAT(c, c.Lookup(c.uriToOid, kSha1Uri, &a) == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a, &b) == KRO_E_DECODE);
      // Tried again at the next Init.
      dir.Write("oid.cfg", oidtest::kSampleConfig);
      CHECK_THAT(c, c.init() == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a, &b) == KRO_OK && b == "sha256WithRSAEncryption");
      break;
    case State::kEmpty:
      CHECK_THAT(c, c.init() == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a, &b) == KRO_E_DECODE);
      CHECK_THAT(c, c.Lookup(c.getOid, "sha256WithRSAEncryption", &a) == KRO_E_DECODE);
      CHECK_THAT(c, c.SigToName("rsaEncryption", "SHA-256") == KRO_E_NO_VALUE);
      dir.Write("oid.cfg", oidtest::kSampleConfig);
      CHECK_THAT(c, c.init() == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a, &b) == KRO_OK);
      break;
    case State::kValid:
      CHECK_THAT(c, c.init() == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a, &b) == KRO_OK && a == "RSA Data Security");
      CHECK_THAT(c, c.Lookup(c.getOid, "ecdsaShared", &a) == KRO_OK &&
                        a == "1.2.840.10045.4.3.2");
      CHECK_THAT(c, c.SigToName("rsaEncryption1", "SHA-256") == KRO_OK);
      // Read once: a changed file is not read again.
      dir.Write("oid.cfg", "[9.9]\nName=n\nProvider=p\n");
      CHECK_THAT(c, c.init() == KRO_OK);
      CHECK_THAT(c, c.Value("9.9", &a, &b) == KRO_E_DECODE);
      CHECK_THAT(c, c.Value(kRsaSha256, &a, &b) == KRO_OK);
      break;
    case State::kMalformed:
      CHECK_THAT(c, c.init() == KRO_E_BAD_FORMAT);
      CHECK_THAT(c, c.Lookup(c.uriToOid, kSha1Uri, &a) == KRO_OK);
      CHECK_THAT(c, c.Value("1.2.3", &a, &b) == KRO_E_DECODE);
      break;
  }
  std::exit(c.failed() ? 1 : 0);
}

class OidConfigState : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OidConfigState, BeforeInit) { EXPECT_EXIT(RunState(State::kBeforeInit), testing::ExitedWithCode(0), ""); }
TEST_F(OidConfigState, Absent) { EXPECT_EXIT(RunState(State::kAbsent), testing::ExitedWithCode(0), ""); }
TEST_F(OidConfigState, Empty) { EXPECT_EXIT(RunState(State::kEmpty), testing::ExitedWithCode(0), ""); }
TEST_F(OidConfigState, Valid) { EXPECT_EXIT(RunState(State::kValid), testing::ExitedWithCode(0), ""); }
TEST_F(OidConfigState, Malformed) { EXPECT_EXIT(RunState(State::kMalformed), testing::ExitedWithCode(0), ""); }

}  // namespace
