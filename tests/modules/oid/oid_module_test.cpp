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
#include "host/oid_registry.h"
#include "modules/oid/oid_exports.h"
#include "tests/modules/oid/oid_test_support.h"

namespace {

// Loads the module by file name and checks that each entry of oidreg::kExports binds. The loop
// also requires ordinals to run 1, 2, 3 in table order and names to rise strictly by strcmp; the
// empty starting string sorts before any name. A new export must therefore go in its sorted place,
// with the ordinals renumbered and the count of 11 updated.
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

// The module as the host drives it, and what the checks found wrong.
class Client {
 public:
  // Holds only a reference, so the registry must outlive the Client.
  explicit Client(const krohost::OidRegistry& registry) : r(registry) {}

  // Prints the failed condition with its source line on stderr and carries on, so one child run
  // reports every failed check. Once failed_ is true it stays true.
  void Expect(bool ok, int line, const char* what) {
    if (!ok) std::fprintf(stderr, "line %d: %s\n", line, what);
    failed_ = failed_ || !ok;
  }
  bool failed() const { return failed_; }

  // Drops the provider so that checks compare only the name.
  kroStatus Value(const std::string& oid, std::string* name) const {
    std::string provider;
    return r.Value(oid, &provider, name);
  }
  kroStatus SigToName(const char* signature, const char* digest) const {
    krohost::OidRegistry::SignatureInfo info;
    return r.Signature(signature, digest, &info);
  }

  const krohost::OidRegistry& r;

 private:
  bool failed_ = false;
};

// Stringizes the condition so that the report shows the expression as written.
#define CHECK_THAT(client, condition) (client).Expect((condition), __LINE__, #condition)

const std::string kSha1Uri = "http://www.w3.org/2000/09/xmldsig#sha1";
const std::string kRsaSha256 = "1.2.840.113549.1.1.11";

// kBeforeInit writes the sample config but runs lookups before calling Init.
enum class State { kBeforeInit, kAbsent, kEmpty, kValid, kMalformed };

// Runs in the child: loads the module in a fresh working directory with
// "oid.cfg" in the given state and checks the exports. Exits 0 when all hold.
[[noreturn]] void RunState(State state) {
  // Checks run through Client and end in an exit code, because only the child's exit status
  // reaches the parent test.
  oidtest::WorkingDir dir;
  if (state == State::kEmpty) dir.Write("oid.cfg", "");
  if (state == State::kValid || state == State::kBeforeInit) {
    dir.Write("oid.cfg", oidtest::kSampleConfig);
  }
  // A name holding bytes outside ASCII, which Init must reject with KRO_E_BAD_FORMAT.
  if (state == State::kMalformed) dir.Write("oid.cfg", "[1.2.3]\nName=caf\xC3\xA9\n");
  std::string error;
  const auto registry = krohost::OidRegistry::Load(KRO_OID_MODULE, &error);
  // A load failure exits 1 at once, which the parent reports as a failed test.
  if (registry == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  Client c(*registry);
  std::string a;
  switch (state) {
    case State::kBeforeInit:
      // Before Init, the URI and signature lookups give KRO_E_NO_VALUE, while the OID and name
      // lookups give KRO_E_DECODE. After Init, the sha1 URI mapping answers.
      CHECK_THAT(c, c.r.UriToOid(kSha1Uri, &a) == KRO_E_NO_VALUE);
      CHECK_THAT(c, c.SigToName("rsaEncryption", "SHA-256") == KRO_E_NO_VALUE);
      CHECK_THAT(c, c.Value(kRsaSha256, &a) == KRO_E_DECODE);
      CHECK_THAT(c, c.r.OidByName("sha256WithRSAEncryption", &a) == KRO_E_DECODE);
      CHECK_THAT(c, c.r.Init() == KRO_OK);
      CHECK_THAT(c, c.r.UriToOid(kSha1Uri, &a) == KRO_OK && a == "1.3.14.3.2.26");
      break;
    case State::kAbsent:
      // An absent file fails Init with KRO_E_DECODE, yet the URI table still answers; only entries
      // from the file stay unknown.
      CHECK_THAT(c, c.r.Init() == KRO_E_DECODE);
      CHECK_THAT(c, c.r.UriToOid(kSha1Uri, &a) == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a) == KRO_E_DECODE);
      // Tried again at the next Init.
      dir.Write("oid.cfg", oidtest::kSampleConfig);
      CHECK_THAT(c, c.r.Init() == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a) == KRO_OK && a == "sha256WithRSAEncryption");
      break;
    case State::kEmpty:
      // An empty file passes Init but adds nothing. Unlike a loaded file, it is read again at the
      // next Init once it has content.
      CHECK_THAT(c, c.r.Init() == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a) == KRO_E_DECODE);
      CHECK_THAT(c, c.r.OidByName("sha256WithRSAEncryption", &a) == KRO_E_DECODE);
      CHECK_THAT(c, c.SigToName("rsaEncryption", "SHA-256") == KRO_E_NO_VALUE);
      dir.Write("oid.cfg", oidtest::kSampleConfig);
      CHECK_THAT(c, c.r.Init() == KRO_OK);
      CHECK_THAT(c, c.Value(kRsaSha256, &a) == KRO_OK);
      break;
    case State::kValid: {
      std::string b;
      CHECK_THAT(c, c.r.Init() == KRO_OK);
      CHECK_THAT(c, c.r.Value(kRsaSha256, &a, &b) == KRO_OK && a == "RSA Data Security" &&
                        b == "sha256WithRSAEncryption");
      // Two sections share the Name ecdsaShared, and the lookup yields the later section's OID.
      CHECK_THAT(c, c.r.OidByName("ecdsaShared", &a) == KRO_OK && a == "1.2.840.10045.4.3.2");
      CHECK_THAT(c, c.SigToName("rsaEncryption1", "SHA-256") == KRO_OK);
      // Read once: a changed file is not read again.
      dir.Write("oid.cfg", "[9.9]\nName=n\nProvider=p\n");
      CHECK_THAT(c, c.r.Init() == KRO_OK);
      // The second Init keeps the first file's entries and never sees 9.9.
      CHECK_THAT(c, c.Value("9.9", &a) == KRO_E_DECODE);
      CHECK_THAT(c, c.Value(kRsaSha256, &a) == KRO_OK);
      break;
    }
    case State::kMalformed:
      CHECK_THAT(c, c.r.Init() == KRO_E_BAD_FORMAT);
      // A malformed file fails Init, keeps none of its entries, and leaves the URI lookup working.
      CHECK_THAT(c, c.r.UriToOid(kSha1Uri, &a) == KRO_OK);
      CHECK_THAT(c, c.Value("1.2.3", &a) == KRO_E_DECODE);
      break;
  }
  std::exit(c.failed() ? 1 : 0);
}

class OidConfigState : public ::testing::Test {
 protected:
  // The threadsafe style re-executes the test binary for each child. The child therefore starts
  // without the module that earlier tests in this process may have loaded.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OidConfigState, BeforeInit) {
  // Passes only on exit code 0. The empty pattern matches any stderr, so a failure shows only
  // through its printed lines.
  EXPECT_EXIT(RunState(State::kBeforeInit), testing::ExitedWithCode(0), "");
}
TEST_F(OidConfigState, Absent) {
  EXPECT_EXIT(RunState(State::kAbsent), testing::ExitedWithCode(0), "");
}
TEST_F(OidConfigState, Empty) {
  EXPECT_EXIT(RunState(State::kEmpty), testing::ExitedWithCode(0), "");
}
TEST_F(OidConfigState, Valid) {
  EXPECT_EXIT(RunState(State::kValid), testing::ExitedWithCode(0), "");
}
TEST_F(OidConfigState, Malformed) {
  EXPECT_EXIT(RunState(State::kMalformed), testing::ExitedWithCode(0), "");
}

}  // namespace
