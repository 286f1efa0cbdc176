// The OCSP request module through the host's own table: the DER it builds,
// byte for byte, its refusals, and OpenSSL reading every kind of request it
// makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/cert_reader.h"
#include "host/input_doors.h"
#include "host/ocsp_request_writer.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

using asn1test::Hex;
using asn1test::ToHexText;
using krohost::ItemOf;
using krohost::OcspRequestWriter;

// Dotted OID texts for the SHA-1 hash, sha256WithRSAEncryption and ecdsa-with-SHA256.
constexpr const char* kSha1 = "1.3.14.3.2.26";
constexpr const char* kSha256Rsa = "1.2.840.113549.1.1.11";
constexpr const char* kEcdsaSha256 = "1.2.840.10045.4.3.2";

// The module is loaded once, on the first call, through a function-local static. A load failure
// throws with the loader's error text, ending whichever test called first.
OcspRequestWriter& Module() {
  static std::unique_ptr<OcspRequestWriter> writer = [] {
    std::string error;
    auto loaded = OcspRequestWriter::Load(KRO_OCSP_REQUEST_MODULE, &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *writer;
}

// A certificate fixture as DER, through the certificate module.
std::string CertDer(const std::string& name, std::string* subject = nullptr) {
  static std::unique_ptr<krohost::CertReader> reader = [] {
    std::string error;
    auto loaded = krohost::CertReader::Load(KRO_X509_MODULE, &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  const std::string file =
      asn1test::ReadFile(std::string(KRO_OCSP_FIXTURES) + "/" + name);
  int32_t h = -1;
  std::string der;
  EXPECT_EQ(reader->Open(krohost::CertificateInput(file), &h), KRO_OK);
  EXPECT_EQ(reader->Decode(h), KRO_OK);
  reader->Bytes(x509::kSlotGetDer, h, &der);
  if (subject != nullptr) reader->Bytes(x509::kSlotGetSubjectDer, h, subject);
  reader->Close(h);
  return der;
}

// A request under a handle, released at the end of the scope.
class Request {
 public:
  // The Create status is kept for the test to assert. The destructor releases only positive
  // handles, so a request whose Create did not give one is left alone.
  explicit Request(const std::string& requestor = "") {
    status_ = Module().Create(requestor, &handle_);
  }
  ~Request() {
    if (handle_ > 0) Module().Release(handle_);
  }
  int32_t handle() const { return handle_; }
  kroStatus status() const { return status_; }
  // Tbs and Der return hex text, empty when the module wrote nothing; their status is ignored
  // here.
  std::string Tbs() const {
    std::string out;
    Module().TbsDer(handle_, &out);
    return ToHexText(out);
  }
  std::string Der() const {
    std::string out;
    Module().Der(handle_, &out);
    return ToHexText(out);
  }

 private:
  int32_t handle_ = -1;
  kroStatus status_ = 0;
};

// In the CertID, 303A holds 58 octets: the SHA-1 AlgorithmIdentifier 3009 06052B0E03021A 0500,
// then each 20-octet hash as 0414 plus 40 hex digits, then the serial 020105. That makes 11 + 22 +
// 22 + 3 = 58.
const std::string kNameHash(20, '\x11');
const std::string kKeyHash(20, '\x22');
const std::string kCertIdSha1Serial5 =
    "303A300906052B0E03021A05000414" + std::string(40, '1') + "0414" + std::string(40, '2') +
    "020105";

// 3007 A003020100 3000 is a TBSRequest holding only version [0] INTEGER 0 and an empty
// requestList; the request wraps it in 3009. A serial passed as the bare octet 05 is written
// verbatim inside the CertID. Cases with a null tbs check only the leading part of the request.
TEST(OcspRequestDer, Vectors) {
  struct Call {
    const char* hashOid;
    std::string serial;
  };
  const struct {
    const char* name;
    std::vector<Call> calls;
    const char* tbs;
    std::string request;
  } kCases[] = {
      {"no certificate", {}, "3007A003020100" "3000", "3009" "3007A0030201003000"},
      {"one SHA-1 CertID",
       {{kSha1, Hex("02 01 05")}},
       nullptr,
       "3047" "3045A003020100" "303E" "303C" + kCertIdSha1Serial5},
      {"serial as content octets only, written as passed",
       {{kSha1, Hex("05")}},
       nullptr,
       "3045" "3043A003020100" "303C" "303A" "3038300906052B0E03021A05000414" +
           std::string(40, '1') + "0414" + std::string(40, '2') + "05"},
      {"two CertIDs in call order",
       {{kSha1, Hex("02 01 05")}, {"2.16.840.1.101.3.4.2.1", Hex("02 02 00 80")}},
       nullptr,
       "30818C" "308189A003020100" "308181" "303C" + kCertIdSha1Serial5 + "3041" "303F"
       "300D06096086480165030402010500"},
  };
  for (const auto& c : kCases) {
    Request r;
    ASSERT_EQ(r.status(), KRO_OK) << c.name;
    for (const Call& call : c.calls) {
      EXPECT_EQ(Module().AddCertRequest(r.handle(), call.hashOid, kNameHash, kKeyHash, call.serial),
                KRO_OK)
          << c.name;
    }
    if (c.tbs != nullptr) {
      EXPECT_EQ(r.Tbs(), c.tbs) << c.name;
    }
    // rfind at position 0 is a starts-with test, so an expected request may stop short of the
    // whole DER.
    EXPECT_EQ(r.Der().rfind(c.request, 0), 0u) << c.name << ": " << r.Der();
    // The request is the TBSRequest wrapped once.
    EXPECT_NE(r.Der().find(r.Tbs()), std::string::npos) << c.name;
  }
}

// For each signature OID, Der must be the TBS followed by [0] { SEQUENCE { AlgorithmIdentifier,
// BIT STRING } }. RSA identifiers carry NULL parameters, while ECDSA and Ed25519 carry none. Every
// length here is below 128, so each is a single octet computed as hex digits / 2.
TEST(OcspRequestDer, SignatureAlgorithmIsAnAlgorithmIdentifier) {
  const struct {
    const char* oid;
    const char* algorithmHex;  // expected AlgorithmIdentifier
  } kCases[] = {
      // PKCS#1 v1.5 RSA: NULL parameters.
      {kSha256Rsa, "300D06092A864886F70D01010B0500"},
      {"1.2.840.113549.1.1.5", "300D06092A864886F70D0101050500"},
      {"1.2.840.113549.1.1.4", "300D06092A864886F70D0101040500"},
      {"1.2.840.113549.1.1.14", "300D06092A864886F70D01010E0500"},
      // ECDSA and EdDSA: no parameters.
      {kEcdsaSha256, "300A06082A8648CE3D040302"},
      {"1.3.101.112", "300506032B6570"},
  };
  for (const auto& c : kCases) {
    Request r;
    ASSERT_EQ(Module().AddSignature(r.handle(), c.oid, Hex("AB CD"), ""), KRO_OK) << c.oid;
    const std::string tbs = r.Tbs();
    // 03 03 00 ABCD is a BIT STRING of three octets: zero unused bits, then the signature value.
    const std::string signature = std::string(c.algorithmHex) + "030300ABCD";
    const std::string seq = ToHexText(std::string(1, '\x30')) +
                            ToHexText(std::string(1, static_cast<char>(signature.size() / 2))) +
                            signature;
    const std::string optional = "A0" + ToHexText(std::string(1, static_cast<char>(seq.size() / 2))) + seq;
    EXPECT_EQ(r.Der(), "30" + ToHexText(std::string(1, static_cast<char>((tbs.size() + optional.size()) / 2))) +
                           tbs + optional)
        << c.oid;
  }
}

TEST(OcspRequestDer, SignerCertificateAndRequestor) {
  std::string subject;
  const std::string requestor = CertDer("requestor.pem", &subject);
  ASSERT_FALSE(requestor.empty());
  Request r(requestor);
  ASSERT_EQ(r.status(), KRO_OK);
  ASSERT_EQ(Module().AddCertRequest(r.handle(), kSha1, kNameHash, kKeyHash, Hex("02 01 05")),
            KRO_OK);
  // requestorName [1] { directoryName [4] { subject } } after the version.
  const std::string name = ToHexText(subject);
  // The lengths are built as single octets; the ASSERT_LT below confirms the subject is small
  // enough for that short form.
  const std::string dir = "A4" + ToHexText(std::string(1, static_cast<char>(subject.size()))) + name;
  const std::string requestorName =
      "A1" + ToHexText(std::string(1, static_cast<char>(dir.size() / 2))) + dir;
  ASSERT_LT(subject.size() + 4, 128u);
  // The requestorName must sit between the version and the requestList, whose 303E header follows
  // a single CertID.
  EXPECT_NE(r.Tbs().find("A003020100" + requestorName + "303E"), std::string::npos) << r.Tbs();
  ASSERT_EQ(Module().AddSignature(r.handle(), kEcdsaSha256, Hex("30 00"), requestor), KRO_OK);
  // certs [0] { SEQUENCE { the certificate } } ends the Signature.
  const std::string der = r.Der();
  const std::string cert = ToHexText(requestor);
  // With the requestor as signer, the DER ends with the certificate's own bytes, inside a [0]
  // whose length takes two octets (A0 82).
  EXPECT_EQ(der.substr(der.size() - cert.size()), cert);
  EXPECT_NE(der.find("A0820"), std::string::npos);
}

TEST(OcspRequestDer, SignerThatDoesNotParseIsLeftOut) {
  Request withGarbage;
  Request without;
  // 04 05 00 claims five octets but holds one, so it does not parse. The request must come out
  // identical to one signed without a signer.
  ASSERT_EQ(Module().AddSignature(withGarbage.handle(), kSha256Rsa, Hex("01"), Hex("04 05 00")),
            KRO_OK);
  ASSERT_EQ(Module().AddSignature(without.handle(), kSha256Rsa, Hex("01"), ""), KRO_OK);
  EXPECT_EQ(withGarbage.Der(), without.Der());
}

// What `openssl ocsp -reqin FILE -req_text` prints for the DER, and whether
// it read it (exit status 0).
bool OpensslReads(const std::string& der, std::string* text) {
  char path[] = "/tmp/kro_ocsp_req_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written = write(fd, der.data(), der.size()) == static_cast<ssize_t>(der.size());
  close(fd);
  text->clear();
  int status = -1;
  if (written) {
    const std::string command = std::string("openssl ocsp -reqin ") + path + " -req_text 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) text->append(buffer, n);
      status = pclose(pipe);
    }
  }
  unlink(path);
  return status == 0;
}

// The search restarts one character after each match, so overlapping occurrences are all counted.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(OcspRequestDer, EveryShapeReadByOpenssl) {
  // Each kind of request the builder makes from well-formed items. (A serial
  // passed without its INTEGER header is written as passed, so that request
  // is only as valid as the caller made it.)
  const std::string requestor = CertDer("requestor.pem");
  const std::string ca = CertDer("ca.pem");
  ASSERT_FALSE(requestor.empty());
  ASSERT_FALSE(ca.empty());
  struct Signature {
    const char* oid;
    std::string value;
    std::string signer;
  };
  const struct {
    const char* name;
    std::string requestor;
    std::vector<const char*> hashes;  // one CertID per hash algorithm
    std::vector<Signature> signatures;
    const char* algorithmText;        // as openssl names the signature algorithm
  } kCases[] = {
      {"empty request list", "", {}, {}, nullptr},
      {"one SHA-1 CertID", "", {kSha1}, {}, nullptr},
      {"SHA-1 and SHA-256 CertIDs", "", {kSha1, "2.16.840.1.101.3.4.2.1"}, {}, nullptr},
      {"requestor, unsigned", requestor, {kSha1}, {}, nullptr},
      {"RSA signature without certificates", "", {kSha1},
       {{kSha256Rsa, std::string(256, '\x5A'), ""}}, "sha256WithRSAEncryption"},
      {"ECDSA signature, requestor and signer certificate", requestor, {kSha1},
       {{kEcdsaSha256, Hex("30 06 02 01 01 02 01 01"), requestor}}, "ecdsa-with-SHA256"},
      {"RSA signature with the CA's certificate", "", {kSha1, kSha1},
       {{"1.2.840.113549.1.1.5", std::string(256, '\x33'), ca}}, "sha1WithRSAEncryption"},
      {"Ed25519 signature", "", {kSha1}, {{"1.3.101.112", std::string(64, '\x01'), ""}},
       "ED25519"},
  };
  for (const auto& c : kCases) {
    Request r(c.requestor);
    ASSERT_EQ(r.status(), KRO_OK) << c.name;
    for (const char* hash : c.hashes) {
      // Serial 02 02 10 01 is the INTEGER 0x1001, which openssl prints as "Serial Number: 1001"
      // once per CertID.
      ASSERT_EQ(Module().AddCertRequest(r.handle(), hash, kNameHash, kKeyHash, Hex("02 02 10 01")),
                KRO_OK)
          << c.name;
    }
    for (const Signature& s : c.signatures) {
      ASSERT_EQ(Module().AddSignature(r.handle(), s.oid, s.value, s.signer), KRO_OK) << c.name;
    }
    std::string der;
    ASSERT_EQ(Module().Der(r.handle(), &der), KRO_OK) << c.name;
    std::string text;
    ASSERT_TRUE(OpensslReads(der, &text)) << c.name << "\n" << text;
    EXPECT_EQ(Occurrences(text, "Certificate ID:"), c.hashes.size()) << c.name << "\n" << text;
    EXPECT_EQ(Occurrences(text, "Serial Number: 1001"), c.hashes.size()) << c.name << "\n" << text;
    EXPECT_EQ(text.find("Requestor Name: DirName:") != std::string::npos, !c.requestor.empty())
        << c.name << "\n" << text;
    if (c.algorithmText != nullptr) {
      EXPECT_NE(text.find(std::string("Signature Algorithm: ") + c.algorithmText),
                std::string::npos)
          << c.name << "\n" << text;
    }
    // Only a first signature that names a signer makes openssl print a certificate.
    const bool withSigner = !c.signatures.empty() && !c.signatures.front().signer.empty();
    EXPECT_EQ(text.find("Certificate:\n") != std::string::npos, withSigner)
        << c.name << "\n" << text;
  }
}

// Once signed, a second signature and a further CertID are both refused, and neither the TBS nor
// the signed DER changes.
TEST(OcspRequestRefusals, OneSignatureAndNothingAddedAfterIt) {
  Request r;
  ASSERT_EQ(Module().AddCertRequest(r.handle(), kSha1, kNameHash, kKeyHash, Hex("02 01 05")),
            KRO_OK);
  const std::string tbs = r.Tbs();
  ASSERT_EQ(Module().AddSignature(r.handle(), kSha256Rsa, Hex("AA"), ""), KRO_OK);
  const std::string signedDer = r.Der();
  EXPECT_EQ(Module().AddSignature(r.handle(), kSha256Rsa, Hex("BB"), ""), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().AddCertRequest(r.handle(), kSha1, kNameHash, kKeyHash, Hex("02 01 06")),
            KRO_E_INVALID_ARG);
  EXPECT_EQ(r.Tbs(), tbs);
  EXPECT_EQ(r.Der(), signedDer);
}

// Accepted texts have at least two arcs, a first arc of 0 to 2, a second arc below 40 under 0 and
// 1, and no leading zeros, empty arcs, signs or spaces. 2.999.1 shows that the limit of 40 does
// not apply under 2. A refused signature OID leaves the request unsigned.
TEST(OcspRequestRefusals, OidTexts) {
  const struct {
    const char* text;
    bool valid;
  } kCases[] = {
      {"1.3.14.3.2.26", true}, {"2.999.1", true}, {"0.39", true}, {"1.2", true},
      {"", false},             {"1", false},      {"1.", false},  {".1.2", false},
      {"1..2", false},         {"3.1", false},    {"1.40", false}, {"0.40", false},
      {"01.2", false},         {"1.02", false},   {"1.2.x", false}, {"1.2 ", false},
      {"1.2.-3", false},
  };
  for (const auto& c : kCases) {
    Request hash;
    EXPECT_EQ(Module().AddCertRequest(hash.handle(), c.text, kNameHash, kKeyHash, Hex("02 01 05")),
              c.valid ? KRO_OK : KRO_E_INVALID_ARG)
        << '"' << c.text << '"';
    Request sig;
    EXPECT_EQ(Module().AddSignature(sig.handle(), c.text, Hex("01"), ""),
              c.valid ? KRO_OK : KRO_E_INVALID_ARG)
        << '"' << c.text << '"';
    if (!c.valid) {
      EXPECT_EQ(sig.Der(), "3009" "3007A0030201003000") << c.text;
    }
  }
  // RSASSA-PSS needs parameters the slot cannot carry.
  Request pss;
  EXPECT_EQ(Module().AddSignature(pss.handle(), "1.2.840.113549.1.1.10", Hex("01"), ""),
            KRO_E_INVALID_ARG);
  // A long text is refused before it is converted.
  Request longText;
  EXPECT_EQ(Module().AddCertRequest(longText.handle(), "1.2." + std::string(600, '7'), kNameHash,
                                    kKeyHash, Hex("02 01 05")),
            KRO_E_INVALID_ARG);
}

TEST(OcspRequestRefusals, MalformedItems) {
  Request r;
  // Static, so the non-null pointer used in the negative-length cases points at a live octet.
  static unsigned char byte = 0x01;
  const struct {
    const char* name;
    size_t item;
    ByteString value;
    size_t slot;
  } kCases[] = {
      {"negative hash length", 3, {-1, &byte}, ocspreq::kSlotAddCertRequest},
      {"NULL serial with a length", 5, {4, nullptr}, ocspreq::kSlotAddCertRequest},
      {"negative signature length", 7, {-2, &byte}, ocspreq::kSlotAddSignature},
      {"NULL signer with a length", 8, {10, nullptr}, ocspreq::kSlotAddSignature},
  };
  const std::string oid = kSha1;
  const std::string alg = kSha256Rsa;
  const std::string one = Hex("02 01 05");
  for (const auto& c : kCases) {
    // Every item starts as a zero-length NULL; the hash OID, serial and signature OID are filled
    // so that only the case's item is wrong.
    std::vector<ByteString> items(ocspreq::kItemCount, ByteString{0, nullptr});
    items[ocspreq::kItemHashAlgorithm] = ItemOf(oid);
    items[ocspreq::kItemSerialNumber] = ItemOf(one);
    items[ocspreq::kItemSignatureAlgorithm] = ItemOf(alg);
    items[c.item] = c.value;
    EXPECT_EQ(Module().Add(c.slot, r.handle(), items), KRO_E_INVALID_ARG) << c.name;
  }
  // After all four refusals the handle still holds the empty unsigned request.
  EXPECT_EQ(r.Der(), "3009" "3007A0030201003000");
  // No record, or a record without items.
  OcspRequestInput empty{9, nullptr};
  EXPECT_EQ(Module().Fn<ocspreq::kSlotAddCertRequest>()(r.handle(), nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<ocspreq::kSlotAddSignature>()(r.handle(), &empty), KRO_E_INVALID_ARG);
}

TEST(OcspRequestRefusals, RequestorCertificates) {
  const std::string requestor = CertDer("requestor.pem");
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"not DER", "not a certificate"},
      {"a primitive element", Hex("04 01 00")},
      {"a certificate without subject",
       Hex("30 0F 30 0D A0 03 02 01 02 02 01 01 30 03 06 01 00 30 00")},
      {"a certificate followed by bytes", requestor + Hex("00 00")},
      {"a truncated certificate", requestor.substr(0, requestor.size() - 1)},
  };
  // The number Create gives first is recorded and released, so the retry after the refusals can
  // show whether any number was used up.
  int32_t before = -1;
  ASSERT_EQ(Module().Create("", &before), KRO_OK);
  Module().Release(before);
  for (const auto& c : kCases) {
    // The handle starts as 77 so the check can see Create write -1 on refusal.
    int32_t h = 77;
    EXPECT_EQ(Module().Create(c.bytes, &h), KRO_E_DECODE) << c.name;
    EXPECT_EQ(h, -1) << c.name;
  }
  // Nothing was registered: the next request gets the number the first one had.
  int32_t after = -1;
  ASSERT_EQ(Module().Create("", &after), KRO_OK);
  EXPECT_EQ(after, before);
  Module().Release(after);
  // A negative length, or NULL with a length; NULL with 0 is no requestor.
  int32_t h = 77;
  // These calls go through the raw Create slot, which takes a pointer and a signed length.
  EXPECT_EQ(Module().Fn<ocspreq::kSlotCreate>()(requestor.data(), -1, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(Module().Fn<ocspreq::kSlotCreate>()(nullptr, 10, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<ocspreq::kSlotCreate>()(requestor.data(), 0, nullptr), KRO_E_INVALID_ARG);
  ASSERT_EQ(Module().Fn<ocspreq::kSlotCreate>()(nullptr, 0, &h), KRO_OK);
  Module().Release(h);
}

// Adding to a released, zero, negative or out-of-range handle gives KRO_E_INVALID_ARG, reading
// gives KRO_E_DECODE, and Release still returns KRO_OK.
TEST(OcspRequestRefusals, UnknownHandles) {
  int32_t released = -1;
  ASSERT_EQ(Module().Create("", &released), KRO_OK);
  Module().Release(released);
  for (const int32_t h : {released, 0, -1, 0x7FFFFFFF}) {
    EXPECT_EQ(Module().AddCertRequest(h, kSha1, kNameHash, kKeyHash, Hex("02 01 05")),
              KRO_E_INVALID_ARG);
    EXPECT_EQ(Module().AddSignature(h, kSha256Rsa, Hex("01"), ""), KRO_E_INVALID_ARG);
    std::string out = "stale";
    EXPECT_EQ(Module().TbsDer(h, &out), KRO_E_DECODE);
    EXPECT_EQ(Module().Der(h, &out), KRO_E_DECODE);
    EXPECT_EQ(Module().Release(h), KRO_OK);
  }
  void* bytes = nullptr;
  // A null length pointer on the raw GetDer slot is refused.
  EXPECT_EQ(Module().Fn<ocspreq::kSlotGetDer>()(released, &bytes, nullptr), KRO_E_INVALID_ARG);
}

TEST(OcspRequestModule, InitKeepsTheBlockAndInitFacetLeavesSlotThree) {
  // The host's table: slot 3 holds the host's own function.
  EXPECT_EQ(Module().table()[3],
            reinterpret_cast<Krnl::HostWord>(&krohost::HostSlotNotProvided));
  // Every slot of the table is filled, the one at index 3 included.
  for (size_t slot = 0; slot < Krnl::kOcspRequestSlots; ++slot) {
    EXPECT_NE(Module().table()[slot], nullptr) << slot;
  }
  auto init = reinterpret_cast<Krnl::DecoderInitFn>(Module().table()[ocspreq::kSlotInit]);
  // A zeroed context is accepted, a null one refused, and the module records' own context
  // accepted.
  Krnl::HostWord context[Krnl::kHostContextWords] = {};
  EXPECT_EQ(init(context), KRO_OK);  // no FacetBlock: accepted
  EXPECT_EQ(init(nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(init(Module().records().context.data()), KRO_OK);
}

}  // namespace
