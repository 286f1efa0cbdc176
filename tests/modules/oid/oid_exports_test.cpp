// The eleven exports in process, over the sample "oid.cfg" loaded once.
#include "modules/oid/oid_exports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/export/export_alloc.h"
#include "modules/oid/oid_tables.h"
#include "tests/modules/oid/oid_test_support.h"

namespace {

// Sentinel put into output pointers before a call; finding it still there afterwards shows the
// export did not write that output. It is never freed, so a case that expects an untouched output
// must not reach Take.
void* const kUntouched = reinterpret_cast<void*>(0x5A5A);

// Takes a result buffer: its bytes, then frees it.
std::string Take(void* buffer, int32_t length) {
  // Copies exactly length bytes, so embedded NULs survive and no terminator is needed. The cast
  // turns a negative length into a huge size, so callers only call this after a success. The
  // buffer is released with std::free, so it must come from malloc-compatible memory.
  std::string bytes(static_cast<const char*>(buffer), static_cast<size_t>(length));
  std::free(buffer);
  return bytes;
}

// The sample file is written and the manager initialised once for the whole suite, so every test
// sees the same loaded state. Between tests only the allocation-failure injection is reset.
class OidExportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // dir_ lives until TearDownTestSuite deletes it. The file must be written before
    // kroOIDMgr_Init runs, because Init is what reads oid.cfg.
    dir_ = new oidtest::WorkingDir();
    dir_->Write("oid.cfg", oidtest::kSampleConfig);
    ASSERT_EQ(kroOIDMgr_Init(), KRO_OK);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // -1 turns injected allocation failures off. Resetting after every test means a test that stops
  // early on an ASSERT, or one that never resets (ValueSecondResultFails leaves it at 1), cannot
  // make later exports fail.
  void TearDown() override { Krnl::testing::FailExportAllocationAfter(-1); }

  static oidtest::WorkingDir* dir_;
};

oidtest::WorkingDir* OidExportsTest::dir_ = nullptr;

// Each identity export hands out a heap copy and its length. The length leaves out the terminator,
// yet the text is NUL-terminated. A null output pointer on either side is KRO_E_INVALID_ARG.
TEST_F(OidExportsTest, Identity) {
  struct Case {
    oidreg::GetIdentityFn fn;
    const char* want;
  };
  for (const Case& c : {Case{&kroOIDMgr_GetProvider, "Brenhold Tessaril AG"},
                        Case{&kroOIDMgr_GetFormat, "Korvalis OID Manager"}}) {
    char* text = nullptr;
    int32_t length = -1;
    ASSERT_EQ(c.fn(&text, &length), KRO_OK);
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.want)));
    EXPECT_STREQ(text, c.want);  // NUL-terminated
    std::free(text);
    // text still holds the address freed above; only the status is checked here.
    EXPECT_EQ(c.fn(nullptr, &length), KRO_E_INVALID_ARG);
    EXPECT_EQ(c.fn(&text, nullptr), KRO_E_INVALID_ARG);
  }
  EXPECT_EQ(kroOIDMgr_OID2NameInfo(), KRO_E_NOT_SUPPORTED);
}

// The conversion and name exports: each refused argument is KRO_E_DECODE and
// leaves the outputs alone.
TEST_F(OidExportsTest, ConversionAndNameArguments) {
  struct Case {
    const char* name;
    oidreg::LookupFn fn;  // EncodeOID, GetOID and GetDotNotation share a shape
    const char* text;
    int32_t length;
    // False passes both output pointers as null, which every export here refuses.
    bool outputs;
    kroStatus status;
    // nullptr means the call must leave out and length at their sentinels.
    const char* want;
  };
  const auto encode = &kroOIDMgr_EncodeOID;
  const auto getOid = &kroOIDMgr_GetOID;
  // Wrapped in a captureless lambda, which converts to the plain LookupFn pointer, so
  // GetDotNotation can sit in the same table as the other exports.
  const oidreg::LookupFn dotted = [](const char* der, int32_t length, void** out,
                                     int32_t* outLength) {
    return kroOIDMgr_GetDotNotation(der, length, out, outLength);
  };
  // Worked cases: "1.2.840" encodes to the three content bytes 0x2A 0x86 0x48. One trailing NUL
  // counted in the length is accepted, but a second NUL, a lone NUL or a NUL inside the text is
  // refused. Length 5 reads only "1.2.8", so the last arc 8 fits in one byte, 0x08. "1.40" breaks
  // the X.690 rule that under root 0 or 1 the second arc stays below 40. For names, length 5 reads
  // "ecdsa", which has no exact match.
  const Case kCases[] = {
      {"encode", encode, "1.2.840", 7, true, KRO_OK, "\x2A\x86\x48"},
      {"encode, one NUL counted", encode, "1.2.840\0", 8, true, KRO_OK, "\x2A\x86\x48"},
      {"encode, two NULs counted", encode, "1.2.840\0\0", 9, true, KRO_E_DECODE, nullptr},
      {"encode, only a NUL", encode, "\0", 1, true, KRO_E_DECODE, nullptr},
      {"encode, NUL inside", encode,
       "1.2\0"
       "840",
       7, true, KRO_E_DECODE, nullptr},
      {"encode, length short of the text", encode, "1.2.840", 5, true, KRO_OK, "\x2A\x08"},
      {"encode, negative length", encode, "1.2.840", -1, true, KRO_E_DECODE, nullptr},
      {"encode, NULL with a length", encode, nullptr, 7, true, KRO_E_DECODE, nullptr},
      {"encode, NULL", encode, nullptr, 0, true, KRO_E_DECODE, nullptr},
      {"encode, no outputs", encode, "1.2.840", 7, false, KRO_E_DECODE, nullptr},
      {"encode, invalid text", encode, "1.40", 4, true, KRO_E_DECODE, nullptr},
      {"decode", dotted, "\x2A\x86\x48", 3, true, KRO_OK, "1.2.840"},
      {"decode, length 0", dotted, "\x2A", 0, true, KRO_E_DECODE, nullptr},
      {"decode, negative length", dotted, "\x2A", -5, true, KRO_E_DECODE, nullptr},
      {"decode, NULL", dotted, nullptr, 3, true, KRO_E_DECODE, nullptr},
      {"decode, no outputs", dotted, "\x2A", 1, false, KRO_E_DECODE, nullptr},
      {"name", getOid, "ecdsaShared", 11, true, KRO_OK, "1.2.840.10045.4.3.2"},
      {"name, exact bytes", getOid, "ecdsaShared", 5, true, KRO_E_DECODE, nullptr},
      {"name, unknown", getOid, "sha1", 4, true, KRO_E_DECODE, nullptr},
      {"name, negative length", getOid, "ecdsaShared", -11, true, KRO_E_DECODE, nullptr},
      {"name, NULL with a length", getOid, nullptr, 11, true, KRO_E_DECODE, nullptr},
      {"name, no outputs", getOid, "ecdsaShared", 11, false, KRO_E_DECODE, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // -7 cannot be a result length, so an unchanged value shows the length output was not written.
    void* out = kUntouched;
    int32_t length = -7;
    const kroStatus status = c.outputs ? c.fn(c.text, c.length, &out, &length)
                                       : c.fn(c.text, c.length, nullptr, nullptr);
    EXPECT_EQ(status, c.status);
    if (c.want != nullptr) {
      // Take also frees the result. Comparing with a const char* stops at its first NUL, and none
      // of the wants contain one.
      EXPECT_EQ(Take(out, length), c.want);
    } else {
      EXPECT_EQ(out, kUntouched);
      EXPECT_EQ(length, -7);
    }
  }
}

// Unlike the conversion exports, the URI exports separate a miss (KRO_E_NO_VALUE) from a bad
// argument (KRO_E_INVALID_ARG). Counting the terminating NUL turns a hit into a miss, so URIs are
// matched on exact bytes with no NUL trimming. "1.3.14.3.2.2" is a prefix of a known OID and still
// misses.
TEST_F(OidExportsTest, UriArguments) {
  const std::string uri = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
  struct Case {
    const char* name;
    oidreg::LookupFn fn;
    const char* text;
    int32_t length;
    bool outputs;
    kroStatus status;
  };
  const Case kCases[] = {
      {"found", &kroOIDMgr_URI2OID, uri.c_str(), static_cast<int32_t>(uri.size()), true, KRO_OK},
      {"NUL counted", &kroOIDMgr_URI2OID, uri.c_str(), static_cast<int32_t>(uri.size() + 1), true,
       KRO_E_NO_VALUE},
      {"length 0", &kroOIDMgr_URI2OID, uri.c_str(), 0, true, KRO_E_INVALID_ARG},
      {"negative length", &kroOIDMgr_URI2OID, uri.c_str(), -1, true, KRO_E_INVALID_ARG},
      {"NULL", &kroOIDMgr_URI2OID, nullptr, 10, true, KRO_E_INVALID_ARG},
      {"no outputs", &kroOIDMgr_URI2OID, uri.c_str(), static_cast<int32_t>(uri.size()), false,
       KRO_E_INVALID_ARG},
      {"oid found", &kroOIDMgr_OID2URI, "1.3.14.3.2.26", 13, true, KRO_OK},
      {"oid unknown", &kroOIDMgr_OID2URI, "1.3.14.3.2.2", 12, true, KRO_E_NO_VALUE},
      {"oid negative length", &kroOIDMgr_OID2URI, "1.3.14.3.2.26", -13, true, KRO_E_INVALID_ARG},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    void* out = kUntouched;
    int32_t length = -7;
    EXPECT_EQ(c.outputs ? c.fn(c.text, c.length, &out, &length)
                        : c.fn(c.text, c.length, nullptr, nullptr),
              c.status);
    // Successful results are only freed; their contents are checked in UriRoundTrip. On failure
    // only the pointer is checked, not the length.
    if (c.status == KRO_OK) {
      std::free(out);
    } else {
      EXPECT_EQ(out, kUntouched);
    }
  }
}

// All nineteen URIs to their OIDs and back through the exports.
TEST_F(OidExportsTest, UriRoundTrip) {
  // Each row's OID output is fed straight back into OID2URI, so the two lookups must be inverses
  // for every row.
  for (const DsigUriRow& row : kDsigUriRows) {
    SCOPED_TRACE(row.uri);
    void* out = nullptr;
    int32_t length = 0;
    ASSERT_EQ(kroOIDMgr_URI2OID(row.uri, static_cast<int32_t>(std::strlen(row.uri)), &out, &length),
              KRO_OK);
    // The result is taken before out is reused, because the second call overwrites out.
    const std::string oid = Take(out, length);
    EXPECT_EQ(oid, row.oid);
    ASSERT_EQ(kroOIDMgr_OID2URI(oid.data(), static_cast<int32_t>(oid.size()), &out, &length),
              KRO_OK);
    EXPECT_EQ(Take(out, length), row.uri);
  }
}

// GetValue hands out two buffers, the Provider and the Name of the OID's section in the loaded
// file.
TEST_F(OidExportsTest, Values) {
  void* provider = kUntouched;
  void* name = kUntouched;
  int32_t providerLength = -7;
  int32_t nameLength = -7;
  const std::string oid = "1.2.840.113549.1.1.11";
  const auto n = static_cast<int32_t>(oid.size());
  ASSERT_EQ(kroOIDMgr_GetValue(oid.data(), n, &provider, &providerLength, &name, &nameLength),
            KRO_OK);
  EXPECT_EQ(Take(provider, providerLength), "RSA Data Security");
  EXPECT_EQ(Take(name, nameLength), "sha256WithRSAEncryption");

  struct Case {
    const char* name;
    const char* oid;
    int32_t length;
  };
  // The NUL case passes n + 2 = 23 bytes: the 21-character OID, a NUL and "1". A NUL must not let
  // the text before it match a section.
  const Case kRefused[] = {
      {"no Provider", "1.2.840.10045.4.3.3", 19},
      {"empty Name", "2.5.4.3", 7},
      {"no section", "1.2.3", 5},
      {"negative length", oid.c_str(), -n},
      {"NULL with a length", nullptr, n},
      {"NUL inside",
       "1.2.840.113549.1.1.11\0"
       "1",
       n + 2},
  };
  for (const Case& c : kRefused) {
    SCOPED_TRACE(c.name);
    // Only the pointers are reset; the lengths keep earlier values and are not checked for refused
    // calls.
    provider = name = kUntouched;
    EXPECT_EQ(kroOIDMgr_GetValue(c.oid, c.length, &provider, &providerLength, &name, &nameLength),
              KRO_E_DECODE);
    EXPECT_EQ(provider, kUntouched);
    EXPECT_EQ(name, kUntouched);
  }
}

// When the name cannot be handed out, the provider already made is released
// and its outputs reset (the leak check of the sanitizer build holds it). A
// name that is refused is KRO_E_DECODE; one that cannot be copied for want of
// memory KRO_E_NO_MEMORY.
TEST_F(OidExportsTest, ValueSecondResultFails) {
  const std::string oid = "1.2.840.113549.1.1.11";
  const auto n = static_cast<int32_t>(oid.size());
  void* provider = kUntouched;
  int32_t providerLength = -7;
  EXPECT_EQ(kroOIDMgr_GetValue(oid.data(), n, &provider, &providerLength, nullptr, nullptr),
            KRO_E_DECODE);
  EXPECT_EQ(provider, nullptr);
  EXPECT_EQ(providerLength, 0);

  void* name = kUntouched;
  int32_t nameLength = -7;
  // One allocation succeeds (the provider copy) and the next (the name copy) fails. The name
  // outputs are not checked, and TearDown resets the injection.
  Krnl::testing::FailExportAllocationAfter(1);
  EXPECT_EQ(kroOIDMgr_GetValue(oid.data(), n, &provider, &providerLength, &name, &nameLength),
            KRO_E_NO_MEMORY);
  EXPECT_EQ(provider, nullptr);
  EXPECT_EQ(providerLength, 0);
}

// A result that cannot be copied for want of memory is KRO_E_NO_MEMORY in
// every export that hands one out, never a refused input; nothing is handed
// out.
TEST_F(OidExportsTest, FailedCopyIsOutOfMemory) {
  const std::string uri = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
  const std::string oid = "1.2.840.113549.1.1.11";
  const struct {
    const char* name;
    oidreg::LookupFn fn;
    std::string text;
  } cases[] = {
      {"encode", &kroOIDMgr_EncodeOID, "1.2.840"},
      {"decode",
       [](const char* der, int32_t length, void** out, int32_t* outLength) {
         return kroOIDMgr_GetDotNotation(der, length, out, outLength);
       },
       "\x2A\x86\x48"},
      {"name", &kroOIDMgr_GetOID, "ecdsaShared"},
      {"uri", &kroOIDMgr_URI2OID, uri},
      {"oid to uri", &kroOIDMgr_OID2URI, oid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* out = kUntouched;
    int32_t length = -7;
    Krnl::testing::FailExportAllocationAfter(0);
    EXPECT_EQ(c.fn(c.text.data(), static_cast<int32_t>(c.text.size()), &out, &length),
              KRO_E_NO_MEMORY);
    // Reset straight after the call so the next case starts with allocation working.
    Krnl::testing::FailExportAllocationAfter(-1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
  }
  void* provider = kUntouched;
  void* name = kUntouched;
  int32_t providerLength = -7;
  int32_t nameLength = -7;
  Krnl::testing::FailExportAllocationAfter(0);
  EXPECT_EQ(kroOIDMgr_GetValue(oid.data(), static_cast<int32_t>(oid.size()), &provider,
                               &providerLength, &name, &nameLength),
            KRO_E_NO_MEMORY);
  EXPECT_EQ(provider, nullptr);
  // The provider is copied first and its failure ends the call, so the name output is never
  // written.
  EXPECT_EQ(name, kUntouched);
}

// A request as the host builds it: word 1 points to (length, pointer) pairs,
// pair 1 the digest name and pair 2 the signature-algorithm name.
struct Request {
  Request(const char* signature, const char* digest) {
    parameters[oidreg::kSigParamDigestName] = Pair(digest);
    parameters[oidreg::kSigParamSignatureName] = Pair(signature);
    record.words[oidreg::kSigRequestParametersWord] = parameters;
  }
  static ByteString Pair(const char* text) {
    // A null text becomes {0, NULL}; an empty string becomes length 0 with a non-null pointer.
    // Both are refused, as "no digest" and "empty digest" show.
    return ByteString{text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text)),
                      reinterpret_cast<unsigned char*>(const_cast<char*>(text))};
  }
  ByteString parameters[3] = {};
  SignatureNameRequest record = {};
};

struct SigResult {
  kroStatus status;
  std::vector<std::string> oids;
  std::vector<std::string> names;
};

SigResult Sig2Name(const Request& request) {
  SigResult result;
  ByteString* oids = nullptr;
  int32_t oidCount = 0;
  // Count -1 makes the name loop a no-op if a failed call never writes the list.
  ByteStringList names{-1, nullptr};
  // Every OID and every name is taken into the result, and both arrays are freed, whatever the
  // status.
  result.status = kroOIDMgr_Sig2NameInfo(&request.record, &oids, &oidCount, &names);
  for (int32_t i = 0; i < oidCount; ++i) result.oids.push_back(Take(oids[i].bytes, oids[i].length));
  std::free(oids);
  for (int32_t i = 0; i < names.count; ++i) {
    // Empty names come as {0, NULL}.
    if (names.items[i].length == 0) {
      EXPECT_EQ(names.items[i].bytes, nullptr);
    }
    result.names.push_back(Take(names.items[i].bytes, names.items[i].length));
  }
  std::free(names.items);
  return result;
}

// A signature name that is already a combined name is accepted with any digest. When no OID can be
// found, the export hands out no names at all.
TEST_F(OidExportsTest, SignatureNames) {
  struct Case {
    const char* name;
    const char* signature;
    const char* digest;
    kroStatus status;
    std::vector<std::string> oids;
    const char* combined;
  };
  const Case kCases[] = {
      {"rsa pair",
       "rsaEncryption1",
       "SHA-256",
       KRO_OK,
       {"1.2.840.113549.1.1.11"},
       "sha256WithRSAEncryption"},
      {"combined name given",
       "sha256WithRSAEncryption",
       "x",
       KRO_OK,
       {"1.2.840.113549.1.1.11"},
       "sha256WithRSAEncryption"},
      {"dsa sha-384",
       "DSASignature",
       "SHA-384",
       KRO_OK,
       {"2.16.840.1.101.3.4.3.3"},
       "sha384WithDSAEncryption"},
      {"no row", "rsaEncryption", "SHA-224", KRO_E_NO_VALUE, {}, nullptr},
      {"no OID for the name", "rsaEncryption", "MD2", KRO_E_NO_VALUE, {}, nullptr},
      {"empty digest", "rsaEncryption", "", KRO_E_INVALID_ARG, {}, nullptr},
      {"no digest", "rsaEncryption", nullptr, KRO_E_INVALID_ARG, {}, nullptr},
      {"no signature name", nullptr, "SHA-256", KRO_E_INVALID_ARG, {}, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const SigResult result = Sig2Name(Request(c.signature, c.digest));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.oids, c.oids);
    if (c.combined != nullptr) {
      // On success the names list always has three entries: the combined name, then two empty
      // ones.
      EXPECT_EQ(result.names, (std::vector<std::string>{c.combined, "", ""}));
    } else {
      EXPECT_TRUE(result.names.empty());
    }
  }
}

// A negative pair length, a null parameters word, a null record or a null names list is
// KRO_E_INVALID_ARG.
TEST_F(OidExportsTest, SignatureRequestRecord) {
  Request negative("rsaEncryption", "SHA-256");
  negative.parameters[oidreg::kSigParamDigestName].length = -7;
  EXPECT_EQ(Sig2Name(negative).status, KRO_E_INVALID_ARG);
  Request noParameters("rsaEncryption", "SHA-256");
  noParameters.record.words[oidreg::kSigRequestParametersWord] = nullptr;
  EXPECT_EQ(Sig2Name(noParameters).status, KRO_E_INVALID_ARG);

  const Request good("rsaEncryption", "SHA-256");
  ByteString* oids = nullptr;
  int32_t count = 0;
  ByteStringList names{};
  EXPECT_EQ(kroOIDMgr_Sig2NameInfo(nullptr, &oids, &count, &names), KRO_E_INVALID_ARG);
  EXPECT_EQ(kroOIDMgr_Sig2NameInfo(&good.record, &oids, &count, nullptr), KRO_E_INVALID_ARG);

  // Without the OID outputs the names still come.
  ASSERT_EQ(kroOIDMgr_Sig2NameInfo(&good.record, nullptr, nullptr, &names), KRO_OK);
  ASSERT_EQ(names.count, 3);
  EXPECT_EQ(Take(names.items[0].bytes, names.items[0].length), "sha256WithRSAEncryption");
  // Entries 1 and 2 are {0, NULL}, so only the array itself is freed.
  std::free(names.items);
}

// A failed copy is reported, never success with half the results; what was
// made is released and the outputs reset.
TEST_F(OidExportsTest, SignatureCopyFails) {
  const Request request("rsaEncryption", "SHA-256");
  // successes counts the allocations allowed before one fails. For example, 2 lets the OID array
  // and the OID copy through and fails the names array. 4 lets all four through.
  for (int successes = 0; successes < 5; ++successes) {
    SCOPED_TRACE(successes);
    auto* oids = static_cast<ByteString*>(kUntouched);
    int32_t count = -7;
    ByteStringList names{-7, static_cast<ByteString*>(kUntouched)};
    Krnl::testing::FailExportAllocationAfter(successes);
    const kroStatus status = kroOIDMgr_Sig2NameInfo(&request.record, &oids, &count, &names);
    Krnl::testing::FailExportAllocationAfter(-1);
    // Allocations: OID array, OID copy, names array, combined-name copy.
    if (successes < 4) {
      EXPECT_EQ(status, KRO_E_NO_MEMORY);
      // The test accepts either an untouched sentinel or a reset value; names.count is not
      // checked.
      EXPECT_TRUE(oids == nullptr || oids == kUntouched);
      EXPECT_TRUE(count == 0 || count == -7);
      EXPECT_TRUE(names.items == nullptr || names.items == kUntouched);
    } else {
      ASSERT_EQ(status, KRO_OK);
      EXPECT_EQ(Take(oids[0].bytes, oids[0].length), "1.2.840.113549.1.1.11");
      std::free(oids);
      EXPECT_EQ(Take(names.items[0].bytes, names.items[0].length), "sha256WithRSAEncryption");
      std::free(names.items);
    }
  }
}

}  // namespace
