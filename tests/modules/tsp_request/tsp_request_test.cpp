// The time-stamp request builder through its FacetTable: exact DER for the
// field combinations, the same bytes as openssl ts -query, openssl's reading
// of nonce, policy and certReq, and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/loaded_decoder.h"
#include "kernel/asn1/text_codecs.h"
#include "modules/tsp_request/facet/tsp_request_slots.h"
#include "platform/text/string_convert.h"

namespace {

// Loads the module on the first call and keeps it for the rest of the process. A failed load
// throws, and because the static is then left uninitialised, the next call tries the load again.
krohost::LoadedDecoder& Module() {
  static std::unique_ptr<krohost::LoadedDecoder> module = [] {
    std::string error;
    auto loaded =
        krohost::LoadedDecoder::Load(Krnl::kTspRequestContract, KRO_TSP_MODULE, &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *module;
}

// Each helper looks up its slot on every call, so the module is loaded only when a test first uses
// one.
const auto kCreate = [] { return Module().Slot<tsp::TspReqCreateFn>(tsp::kSlotCreate); };
const auto kGetDer = [] { return Module().Slot<tsp::TspReqGetDerFn>(tsp::kSlotGetDer); };
const auto kRelease = [] { return Module().Slot<tsp::TspReqReleaseFn>(tsp::kSlotRelease); };

const std::string kSha256 = "2.16.840.1.101.3.4.2.1";
const std::string kHash(32, '\xAB');

// The fields; an absent one is {0, NULL}.
struct Fields {
  std::string algorithm = kSha256;
  std::string hash = kHash;
  std::string policy;
  std::string nonce;
  std::string certReq;
};

// An empty string means an absent field and is passed as {0, nullptr}, so an empty value can never
// be sent as present.
TspInputPair Pair(const std::string& s) {
  return s.empty() ? TspInputPair{0, nullptr} : TspInputPair{static_cast<int32_t>(s.size()), s.data()};
}

struct Built {
  kroStatus create = 0;
  kroStatus der = 0;
  std::string bytes;
};

// Fills the five pairs in slot order: algorithm, hash, policy, nonce, certReq. It then creates a
// handle, fetches the DER and releases the handle. A failed create returns early, with no handle
// to release.
Built Build(const Fields& f) {
  const TspInputPair pairs[tsp::kInputFields] = {Pair(f.algorithm), Pair(f.hash), Pair(f.policy),
                                                 Pair(f.nonce), Pair(f.certReq)};
  const TimeStampReqInput input{0, pairs};
  Built b;
  // Starts at -1 so that a create which does not write the handle shows up.
  int32_t h = -1;
  b.create = kCreate()(&input, &h);
  if (b.create != KRO_OK) return b;
  char* der = nullptr;
  int32_t length = 0;
  b.der = kGetDer()(h, &der, &length);
  if (b.der == KRO_OK) {
    b.bytes.assign(der, static_cast<size_t>(length));
    // The caller owns the returned buffer and frees it with std::free, so the module must allocate
    // it compatibly.
    std::free(der);
    // Produced anew on each call, the same each time.
    {
      char* again = nullptr;
      int32_t againLength = 0;
      EXPECT_EQ(kGetDer()(h, &again, &againLength), KRO_OK);
      EXPECT_EQ(std::string(again, static_cast<size_t>(againLength)), b.bytes);
      std::free(again);
    }
  }
  // The handle is released even when GetDer fails, so each successful create is paired with
  // exactly one release.
  EXPECT_EQ(kRelease()(h), KRO_OK);
  return b;
}

std::string Hex(const std::string& hex) {
  std::string out;
  EXPECT_EQ(HexStringToBytes(hex, &out), KRO_OK);
  return out;
}

// This is the request with only algorithm and hash. Its outer SEQUENCE header 30 36 covers 54
// bytes, which with the two header bytes makes the 56 checked at 313.
const std::string kPlain =
    Hex("3036020101303130" "0D060960864801650304020105000420") + kHash;

// Each optional field is appended at the end and grows the outer length. For example, cert_req
// adds 01 01 FF, three bytes, so 30 36 becomes 30 39, and kPlain.substr(2) keeps everything after
// the old header. Only the exact text TRUE emits certReq; "true" and "FALSE" both give the plain
// request. The nonce comes before certReq, and a nonce of FF is encoded as given, without a
// leading zero byte.
TEST(TspRequest, Encodings) {
  const struct {
    const char* name;
    Fields fields;
    std::string der;
  } cases[] = {
      {"sha256_only", {}, kPlain},
      {"cert_req", {.certReq = "TRUE"}, Hex("3039") + kPlain.substr(2) + Hex("0101FF")},
      {"cert_req_lower_case", {.certReq = "true"}, kPlain},
      {"cert_req_false", {.certReq = "FALSE"}, kPlain},
      {"nonce", {.nonce = Hex("0102")}, Hex("303A") + kPlain.substr(2) + Hex("02020102")},
      {"nonce_before_cert_req",
       {.nonce = Hex("0102"), .certReq = "TRUE"},
       Hex("303D") + kPlain.substr(2) + Hex("020201020101FF")},
      {"policy", {.policy = "1.2.3.4"}, Hex("303B") + kPlain.substr(2) + Hex("06032A0304")},
      {"nonce_as_given", {.nonce = Hex("FF")}, Hex("3039") + kPlain.substr(2) + Hex("0201FF")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Built b = Build(c.fields);
    EXPECT_EQ(b.create, KRO_OK);
    EXPECT_EQ(b.der, KRO_OK);
    EXPECT_EQ(b.bytes, c.der);
  }
  EXPECT_EQ(kPlain.size(), 56u);
}

// Create accepts a missing hash or algorithm and malformed OIDs, and the failure surfaces only
// when the DER is requested. The cases show the OID rules that are enforced: at least two arcs, a
// first arc of at most 2, and a second arc below 40 under a first arc of 1. They also rule out
// leading zeros, an empty arc after a trailing dot, and an embedded NUL.
TEST(TspRequest, NothingBuiltIsADecodeErrorLater) {
  const struct {
    const char* name;
    Fields fields;
  } cases[] = {
      {"no_hash", {.hash = ""}},
      {"no_algorithm", {.algorithm = ""}},
      {"algorithm_not_dotted", {.algorithm = "sha256"}},
      {"algorithm_one_arc", {.algorithm = "2"}},
      {"algorithm_first_arc_3", {.algorithm = "3.1.2"}},
      {"algorithm_second_arc_too_big", {.algorithm = "1.40.3"}},
      {"algorithm_leading_zero", {.algorithm = "2.16.0840.1"}},
      {"algorithm_trailing_dot", {.algorithm = "2.16.840."}},
      {"algorithm_with_nul", {.algorithm = std::string("2.16.840\0.1", 11)}},
      {"policy_not_dotted", {.policy = "policy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Built b = Build(c.fields);
    EXPECT_EQ(b.create, KRO_OK);
    EXPECT_EQ(b.der, KRO_E_DECODE);
  }
  // A null input builds nothing either.
  int32_t h = -1;
  // A null input is accepted and still yields a handle, which has to be released.
  ASSERT_EQ(kCreate()(nullptr, &h), KRO_OK);
  char* der = nullptr;
  int32_t length = 0;
  EXPECT_EQ(kGetDer()(h, &der, &length), KRO_E_DECODE);
  EXPECT_EQ(kRelease()(h), KRO_OK);
}

TEST(TspRequest, RefusedArgumentsRegisterNothing) {
  int32_t first = -1;
  const Fields ok;
  const TspInputPair good[tsp::kInputFields] = {Pair(ok.algorithm), Pair(ok.hash), {}, {}, {}};
  const TimeStampReqInput goodInput{0, good};
  ASSERT_EQ(kCreate()(&goodInput, &first), KRO_OK);
  // In any of the five fields, a negative length, or a null pointer with a positive length, is
  // refused with KRO_E_INVALID_ARG.
  for (const TspInputPair bad : {TspInputPair{-1, "x"}, TspInputPair{3, nullptr}}) {
    for (size_t field = 0; field < tsp::kInputFields; ++field) {
      TspInputPair pairs[tsp::kInputFields] = {Pair(ok.algorithm), Pair(ok.hash), {}, {}, {}};
      pairs[field] = bad;
      const TimeStampReqInput input{0, pairs};
      // Starts at 7 so that the reset of the handle to -1 on refusal is visible.
      int32_t h = 7;
      EXPECT_EQ(kCreate()(&input, &h), KRO_E_INVALID_ARG) << field;
      EXPECT_EQ(h, -1);
    }
  }
  // A null handle out-pointer is refused as well.
  EXPECT_EQ(kCreate()(&goodInput, nullptr), KRO_E_INVALID_ARG);
  int32_t next = -1;
  ASSERT_EQ(kCreate()(&goodInput, &next), KRO_OK);
  EXPECT_EQ(next, first + 1);  // nothing was registered in between
  char* der = nullptr;
  int32_t length = 0;
  // A handle that was never issued is refused.
  EXPECT_EQ(kGetDer()(0x7FFF0000, &der, &length), KRO_E_INVALID_ARG);
  // A second release still returns KRO_OK, and after release GetDer refuses the handle.
  for (const int32_t h : {first, next}) {
    EXPECT_EQ(kRelease()(h), KRO_OK);
    EXPECT_EQ(kRelease()(h), KRO_OK);
    EXPECT_EQ(kGetDer()(h, &der, &length), KRO_E_INVALID_ARG);
  }
}

// openssl's output for a command, as bytes.
std::string RunCommand(const std::string& command) {
  std::string out;
  // Reads only the command's stdout. If popen fails, an empty string comes back, so the byte
  // comparison fails instead of the test crashing.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Needs openssl on the PATH. The -no_nonce flag stops openssl from adding a random nonce, so its
// output can match the nonce-free request byte for byte.
TEST(TspRequest, SameBytesAsOpensslAndReadByIt) {
  const std::string digest = Hex("9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08");
  const std::string query = "openssl ts -query -sha256 -no_nonce -digest " + Krnl::HexText(digest);
  EXPECT_EQ(Build({.hash = digest}).bytes, RunCommand(query));
  EXPECT_EQ(Build({.hash = digest, .certReq = "TRUE"}).bytes, RunCommand(query + " -cert"));
  EXPECT_EQ(Build({.hash = digest, .policy = "1.3.6.1.4.1.99999.1"}).bytes,
            RunCommand(query + " -tspolicy 1.3.6.1.4.1.99999.1"));

  // openssl -in reads the request from a file, so the DER is written to an mkstemp file that is
  // removed after the run.
  char path[] = "/tmp/kro_tsq_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string der = Build({.hash = digest, .policy = "1.2.3.4.5",
                                 .nonce = Hex("00C0FFEE"), .certReq = "TRUE"}).bytes;
  ASSERT_EQ(write(fd, der.data(), der.size()), static_cast<ssize_t>(der.size()));
  close(fd);
  // stderr is discarded, so only openssl's text output is searched.
  const std::string text = RunCommand(std::string("openssl ts -query -in ") + path + " -text 2>/dev/null");
  unlink(path);
  EXPECT_NE(text.find("Hash Algorithm: sha256"), std::string::npos) << text;
  EXPECT_NE(text.find("Policy OID: 1.2.3.4.5"), std::string::npos) << text;
  // The nonce given as 00 C0 FF EE is shown by openssl without its leading zero byte.
  EXPECT_NE(text.find("Nonce: 0xC0FFEE"), std::string::npos) << text;
  EXPECT_NE(text.find("Certificate required: yes"), std::string::npos) << text;
}

}  // namespace
