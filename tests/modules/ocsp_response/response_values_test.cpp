// The OCSP response module through its table: the query answers for
// responses made by openssl, by Python's cryptography and by the fixture
// encoder, and the statuses of every slot in every handle state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modules/ocsp_response/response_facet.h"
#include "tests/modules/ocsp_response/response_support.h"

namespace {

using namespace ocsptest;
using namespace ocspresp;

// Returns the bytes the reader copied and passes the slot's status out separately, so a test can
// check the value and the status apart.
std::string Bytes(size_t slot, int32_t h, kroStatus* status) {
  std::string out;
  *status = Module().Bytes(slot, h, &out);
  return out;
}

// The same as Bytes, for slots that also take a SingleResponse index.
std::string Indexed(size_t slot, int32_t h, int32_t index, kroStatus* status) {
  std::string out;
  *status = Module().IndexedBytes(slot, h, index, &out);
  return out;
}

TEST(OcspResponseValues, SuccessfulResponseFromOpenssl) {
  const std::string der = Fixture("openssl_good_by_name.der");
  Opened r(der);
  ASSERT_EQ(r.status(), KRO_OK);
  int32_t status = 99;
  EXPECT_EQ(Module().Status(r.handle(), &status), KRO_OK);
  // Status starts at 99, so reading 0 shows the slot wrote the successful response status.
  EXPECT_EQ(status, 0);
  int32_t count = 0;
  EXPECT_EQ(Module().Count(r.handle(), &count), KRO_OK);
  EXPECT_EQ(count, 1);
  kroStatus s = 0;
  EXPECT_EQ(Bytes(kSlotGetEncoded, r.handle(), &s), der);
  // The BasicOCSPResponse alone is the tail of the response (the OCTET
  // STRING's content).
  const std::string basic = Bytes(kSlotGetBasicBytes, r.handle(), &s);
  ASSERT_EQ(s, KRO_OK);
  ASSERT_LT(basic.size(), der.size());
  // For example, if der is 1500 bytes and basic is 1400, then der.substr(100) must equal basic
  // byte for byte.
  EXPECT_EQ(der.substr(der.size() - basic.size()), basic);
  EXPECT_EQ(Bytes(kSlotGetVersion, r.handle(), &s), "01");
  int32_t kind = 0;
  std::string name;
  EXPECT_EQ(Module().ResponderId(r.handle(), &kind, &name), KRO_OK);
  // Kind 1 is a responder given by name. The name comes back as the Name's DER, which opens with a
  // SEQUENCE tag, and the responderId DER wraps it in context tag 0xA1.
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(static_cast<uint8_t>(name[0]), 0x30);
  const std::string responderDer = Bytes(kSlotGetResponderIdDer, r.handle(), &s);
  EXPECT_EQ(static_cast<uint8_t>(responderDer[0]), 0xA1);
  EXPECT_NE(responderDer.find(name), std::string::npos);
  const std::string produced = Bytes(kSlotGetProducedAt, r.handle(), &s);
  // producedAt comes back as the 15 characters of a GeneralizedTime. The DER slot puts the tag
  // 0x18 and the length 0x0F (15) in front of the same text.
  EXPECT_EQ(produced.size(), 15u);
  EXPECT_EQ(Bytes(kSlotGetProducedAtDer, r.handle(), &s), "\x18\x0F" + produced);
  std::vector<std::string> certs;
  EXPECT_EQ(Module().Certificates(r.handle(), &certs), KRO_OK);
  EXPECT_EQ(certs.size(), 1u);
  std::string oid;
  std::string signature;
  EXPECT_EQ(Module().Signature(r.handle(), &oid, &signature), KRO_OK);
  EXPECT_EQ(oid, "1.2.840.113549.1.1.11");
  EXPECT_EQ(signature.size(), 257u);  // unused-bits octet and a 2048-bit value
  EXPECT_EQ(signature[0], '\0');
  const std::string tbs = Bytes(kSlotGetTbsDer, r.handle(), &s);
  EXPECT_EQ(basic.find(tbs), 4u);  // right after the outer SEQUENCE's header
  std::vector<std::string> id;
  EXPECT_EQ(Module().CertId(r.handle(), 0, &id), KRO_OK);
  // A CertID comes back as four strings: the hash algorithm as dotted OID text, the issuer name
  // hash, the issuer key hash, and the serial number's content octets without a tag or length.
  ASSERT_EQ(id.size(), 4u);
  EXPECT_EQ(id[0], "1.3.14.3.2.26");
  EXPECT_EQ(id[1].size(), 20u);
  EXPECT_EQ(id[2].size(), 20u);
  EXPECT_EQ(id[3], std::string("\x10\x01", 2));
  int32_t cert = 99;
  EXPECT_EQ(Module().CertStatus(r.handle(), 0, &cert), KRO_OK);
  // certStatus 0 reads as good. nextUpdate is present in this response, so its slot gives 15
  // characters.
  EXPECT_EQ(cert, 0);
  EXPECT_EQ(Indexed(kSlotGetNextUpdate, r.handle(), 0, &s).size(), 15u);
}

TEST(OcspResponseValues, RevokedWithReasonAndResponderByKey) {
  Opened revoked(Fixture("openssl_revoked_reason.der"));
  ASSERT_EQ(revoked.status(), KRO_OK);
  int32_t value = 99;
  kroStatus s = 0;
  EXPECT_EQ(Module().CertStatus(revoked.handle(), 0, &value), KRO_OK);
  // certStatus 1 is revoked. The revocation time comes back as GeneralizedTime text, and reason
  // index 1 pairs with the name keyCompromise.
  EXPECT_EQ(value, 1);
  EXPECT_EQ(Indexed(kSlotGetRevocationTime, revoked.handle(), 0, &s), "20230101120000Z");
  EXPECT_EQ(Module().ReasonIndex(revoked.handle(), 0, &value), KRO_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(Indexed(kSlotGetReasonName, revoked.handle(), 0, &s), "keyCompromise");

  Opened byKey(Fixture("openssl_good_by_key.der"));
  ASSERT_EQ(byKey.status(), KRO_OK);
  int32_t kind = 0;
  std::string hash;
  EXPECT_EQ(Module().ResponderId(byKey.handle(), &kind, &hash), KRO_OK);
  // Kind 2 is a responder given by key. The output then holds the 20-byte key hash instead of a
  // Name.
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(hash.size(), 20u);
}

TEST(OcspResponseValues, GoodWithoutNextUpdateHasNoReason) {
  // Response 1 of the fixture is good, hashed with SHA-256, no nextUpdate.
  Opened r(Fixture("enc_single_extensions.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  int32_t value = 99;
  kroStatus s = 0;
  EXPECT_EQ(Module().CertStatus(r.handle(), 1, &value), KRO_OK);
  EXPECT_EQ(value, 0);
  // Absence is reported in two ways: an absent time or name gives empty bytes with
  // KRO_E_INVALID_ARG, while the reason index gives KRO_E_NO_VALUE and sets the value to -1.
  EXPECT_EQ(Indexed(kSlotGetNextUpdate, r.handle(), 1, &s), "");
  EXPECT_EQ(s, KRO_E_INVALID_ARG);
  EXPECT_EQ(Indexed(kSlotGetRevocationTime, r.handle(), 1, &s), "");
  EXPECT_EQ(s, KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().ReasonIndex(r.handle(), 1, &value), KRO_E_NO_VALUE);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(Indexed(kSlotGetReasonName, r.handle(), 1, &s), "");
  EXPECT_EQ(s, KRO_E_INVALID_ARG);
  std::vector<std::string> id;
  EXPECT_EQ(Module().CertId(r.handle(), 1, &id), KRO_OK);
  EXPECT_EQ(id.at(0), "2.16.840.1.101.3.4.2.1");
  // Response 2 of the same fixture carries certStatus 2, the third choice.
  EXPECT_EQ(Module().CertStatus(r.handle(), 2, &value), KRO_OK);
  EXPECT_EQ(value, 2);
}

TEST(OcspResponseValues, ReasonCodesMapToTheNameTable) {
  // One revoked SingleResponse per code 0..11, then one with an empty
  // ENUMERATED. Code 7 is not a CRLReason.
  const struct {
    int32_t index;
    const char* name;
  } kCases[] = {
      {0, "unspecified"},       {1, "keyCompromise"},        {2, "cACompromise"},
      {3, "affiliationChanged"}, {4, "superseded"},          {5, "cessationOfOperation"},
      {6, "certificateHold"},   {-1, ""},                    {7, "removeFromCRL"},
      {8, "privilegeWithdrawn"}, {9, "aACompromise"},        {-1, ""},
      {-1, ""},
  };
  // The index skips code 7 and shifts later codes down by one. Code 8 reads as index 7
  // (removeFromCRL), code 10 as index 9 (aACompromise), and code 11 and the empty ENUMERATED read
  // as -1.
  Opened r(Fixture("enc_reason_codes.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kCases)); ++i) {
    int32_t index = 99;
    const kroStatus status = Module().ReasonIndex(r.handle(), i, &index);
    EXPECT_EQ(index, kCases[i].index) << "response " << i;
    // The status follows the index: KRO_OK for a named reason, and KRO_E_NO_VALUE whenever the
    // index is -1.
    EXPECT_EQ(status, kCases[i].index < 0 ? KRO_E_NO_VALUE : KRO_OK) << "response " << i;
    kroStatus s = 0;
    EXPECT_EQ(Indexed(kSlotGetReasonName, r.handle(), i, &s), kCases[i].name) << "response " << i;
  }
}

TEST(OcspResponseValues, ResponseStatuses) {
  const struct {
    const char* fixture;
    int32_t status;
    kroStatus result;
  } kCases[] = {
      {"py_status_malformed_request.der", 1, KRO_OK},
      {"py_status_internal_error.der", 2, KRO_OK},
      {"py_status_try_later.der", 3, KRO_OK},
      {"py_status_sig_required.der", 5, KRO_OK},
      {"py_status_unauthorized.der", 6, KRO_OK},
      {"enc_status_4.der", -1, KRO_E_DECODE},
      // An ENUMERATED without content names no status.
      {"enc_status_empty.der", -1, KRO_E_DECODE},
      {"enc_bare_basic.der", 0, KRO_OK},
  };
  for (const auto& c : kCases) {
    Opened r(Fixture(c.fixture));
    // Create succeeds for every case. Only the status slot refuses the value 4 and an empty
    // ENUMERATED, with KRO_E_DECODE and -1. A bare BasicOCSPResponse reads as status 0.
    EXPECT_EQ(r.status(), KRO_OK) << c.fixture;
    int32_t status = 99;
    EXPECT_EQ(Module().Status(r.handle(), &status), c.result) << c.fixture;
    EXPECT_EQ(status, c.status) << c.fixture;
  }
}

TEST(OcspResponseValues, StatusOnlyResponseHasNoResponseData) {
  Opened r(Fixture("py_status_try_later.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  int32_t count = 99;
  // With no response bytes, slots reading ResponseData report KRO_E_NOT_INITIALISED. The
  // basic-bytes, certificate and XML slots report KRO_E_INVALID_ARG instead, and the XML output
  // stays empty.
  EXPECT_EQ(Module().Count(r.handle(), &count), KRO_E_NOT_INITIALISED);
  std::string xml;
  EXPECT_EQ(Module().Xml(r.handle(), &xml), KRO_E_INVALID_ARG);
  EXPECT_TRUE(xml.empty());
  kroStatus s = 0;
  for (const size_t slot : {kSlotGetVersion, kSlotGetProducedAt, kSlotGetResponderIdDer}) {
    Bytes(slot, r.handle(), &s);
    EXPECT_EQ(s, KRO_E_NOT_INITIALISED) << slot;
  }
  Bytes(kSlotGetBasicBytes, r.handle(), &s);
  EXPECT_EQ(s, KRO_E_INVALID_ARG);
  std::vector<std::string> certs;
  EXPECT_EQ(Module().Certificates(r.handle(), &certs), KRO_E_INVALID_ARG);
}

TEST(OcspResponseValues, BareBasicResponse) {
  const std::string der = Fixture("enc_bare_basic.der");
  Opened r(der);
  ASSERT_EQ(r.status(), KRO_OK);
  kroStatus s = 0;
  // When the input is a BasicOCSPResponse alone, the basic slot and the encoded slot both return
  // the input itself.
  EXPECT_EQ(Bytes(kSlotGetBasicBytes, r.handle(), &s), der);
  EXPECT_EQ(Bytes(kSlotGetEncoded, r.handle(), &s), der);
  EXPECT_EQ(Bytes(kSlotGetVersion, r.handle(), &s), "00");  // explicit v1
  std::vector<std::string> certs;
  EXPECT_EQ(Module().Certificates(r.handle(), &certs), KRO_OK);
  ASSERT_EQ(certs.size(), 2u);
  // Each certificate is found verbatim inside the input, so the certificate slot returns the
  // certificates' original encoding.
  EXPECT_NE(der.find(certs[0]), std::string::npos);
  EXPECT_NE(der.find(certs[1]), std::string::npos);
}

// The BasicOCSPResponse of a real response, taken bare, reads as the full
// response does.
TEST(OcspResponseValues, BasicResponsesOfOpensslTakenBare) {
  for (const char* fixture : {"openssl_good_by_name.der", "openssl_good_by_key.der",
                              "openssl_revoked_reason.der", "openssl_multi_no_certs.der"}) {
    Opened full(Fixture(fixture));
    ASSERT_EQ(full.status(), KRO_OK) << fixture;
    kroStatus s = 0;
    const std::string basic = Bytes(kSlotGetBasicBytes, full.handle(), &s);
    ASSERT_EQ(s, KRO_OK) << fixture;
    // Reopening the basic bytes of a full response must give status 0 and the same count,
    // producedAt, responderId and TBS as the full handle.
    Opened bare(basic);
    ASSERT_EQ(bare.status(), KRO_OK) << fixture;
    int32_t status = 99;
    EXPECT_EQ(Module().Status(bare.handle(), &status), KRO_OK) << fixture;
    EXPECT_EQ(status, 0) << fixture;
    int32_t fullCount = -1;
    int32_t bareCount = -2;
    EXPECT_EQ(Module().Count(full.handle(), &fullCount), KRO_OK);
    EXPECT_EQ(Module().Count(bare.handle(), &bareCount), KRO_OK);
    EXPECT_EQ(bareCount, fullCount) << fixture;
    for (const size_t slot : {kSlotGetProducedAt, kSlotGetResponderIdDer, kSlotGetTbsDer}) {
      EXPECT_EQ(Bytes(slot, bare.handle(), &s), Bytes(slot, full.handle(), &s)) << fixture;
    }
  }
}

// A certificate or a CRL is a SEQUENCE of three elements too, but its first
// element is no ResponseData: the decode fails and the handle is kept.
TEST(OcspResponseStates, CertificateAndCrlAreNoResponses) {
  std::string noProducedAt;
  {
    // A ResponseData whose producedAt is a UTCTime.
    const std::string tbs = Seq(Tlv(0xA2, Octets(std::string(20, '\x01'))) +
                                Tlv(0x17, "260115100000Z") + Seq(""));
    // The outer SEQUENCE has three elements, as a real BasicOCSPResponse does: this ResponseData,
    // an algorithm, and a BIT STRING holding only an unused-bits octet. The producedAt place holds
    // a UTCTime (tag 0x17) instead of a GeneralizedTime.
    noProducedAt = Seq(tbs + Seq(Oid("1.2.840.113549.1.1.11")) + Tlv(0x03, std::string(1, '\0')));
  }
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"certificate", Fixture("../x509/full_v3.der")},
      {"certificate v1", Fixture("../x509/version1.der")},
      {"CRL", Fixture("../crl/full.der")},
      {"producedAt not a GeneralizedTime", noProducedAt},
  };
  for (const auto& c : kCases) {
    int32_t h = -1;
    // Create reports KRO_E_DECODE but still registers a handle, which the test must release. The
    // status slot then gives KRO_E_DECODE and -1, and XML rendering fails.
    EXPECT_EQ(Module().Create(c.bytes, &h), KRO_E_DECODE) << c.name;
    ASSERT_GT(h, 0) << c.name;
    int32_t status = 99;
    EXPECT_EQ(Module().Status(h, &status), KRO_E_DECODE) << c.name;
    EXPECT_EQ(status, -1) << c.name;
    std::string xml;
    EXPECT_NE(Module().Xml(h, &xml), KRO_OK) << c.name;
    EXPECT_EQ(Module().Release(h), KRO_OK);
  }
}

TEST(OcspResponseValues, HostileElementsReadAsAbsent) {
  // Strings where an OID, a time, a hash and a serial belong; an unknown
  // certStatus tag; a SingleResponse that is an INTEGER.
  Opened r(Fixture("enc_hostile_fields.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  kroStatus s = 0;
  Bytes(kSlotGetProducedAt, r.handle(), &s);
  EXPECT_EQ(s, KRO_E_INVALID_ARG);
  std::string oid;
  std::string signature;
  // No signature BIT STRING: the slot reports the signature's copy.
  EXPECT_EQ(Module().Signature(r.handle(), &oid, &signature), KRO_E_INVALID_ARG);
  EXPECT_TRUE(oid.empty());  // a UTF8String "1.2.840..." is not an OID
  std::vector<std::string> id;
  ASSERT_EQ(Module().CertId(r.handle(), 0, &id), KRO_OK);
  // The CertID keeps all four places even when elements are of the wrong type: misplaced strings
  // read as empty, and only the third place holds a value.
  EXPECT_EQ(id, (std::vector<std::string>{"", "", "\x22", ""}));
  int32_t value = 99;
  // An unknown certStatus tag gives KRO_E_DECODE, while an element that is no SingleResponse gives
  // KRO_E_INVALID_ARG. Both set the value to -1.
  EXPECT_EQ(Module().CertStatus(r.handle(), 0, &value), KRO_E_DECODE);
  EXPECT_EQ(value, -1);
  Indexed(kSlotGetThisUpdate, r.handle(), 0, &s);
  EXPECT_EQ(s, KRO_E_INVALID_ARG);
  Indexed(kSlotGetNextUpdate, r.handle(), 0, &s);
  EXPECT_EQ(s, KRO_E_INVALID_ARG);
  // Element 1 is not a SingleResponse.
  EXPECT_EQ(Module().CertStatus(r.handle(), 1, &value), KRO_E_INVALID_ARG);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(Module().CertId(r.handle(), 1, &id), KRO_E_INVALID_ARG);
  // Response 2 still reads after the bad element, because indexes count elements of the sequence,
  // not valid responses.
  EXPECT_EQ(Module().CertStatus(r.handle(), 2, &value), KRO_OK);
  EXPECT_EQ(value, 1);
}

TEST(OcspResponseStates, FailedDecodeKeepsItsHandle) {
  const struct {
    const char* fixture;
  } kCases[] = {{"enc_basic_too_short.der"}, {"enc_response_type_string.der"}};
  for (const auto& c : kCases) {
    int32_t h = -1;
    EXPECT_EQ(Module().Create(Fixture(c.fixture), &h), KRO_E_DECODE) << c.fixture;
    EXPECT_GT(h, 0) << c.fixture;
    kroStatus s = 0;
    // The input is still there; the ResponseData is not.
    EXPECT_FALSE(Bytes(kSlotGetEncoded, h, &s).empty()) << c.fixture;
    int32_t count = 0;
    EXPECT_EQ(Module().Count(h, &count), KRO_E_NOT_INITIALISED) << c.fixture;
    EXPECT_EQ(Module().Release(h), KRO_OK);
  }
}

TEST(OcspResponseStates, RefusedInput) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t length;
    kroStatus status;
    int32_t handle;
  } kCases[] = {
      {"empty", "", 0, KRO_E_INVALID_ARG, 77},
      {"negative length", "\x30\x00", -1, KRO_E_INVALID_ARG, 77},
      // 0x68 reads as a constructed tag: registered, then the parse fails.
      {"text", "hello", 5, KRO_E_DECODE, 0},
      {"primitive first element", "\x02\x01\x05", 3, KRO_E_DECODE, -1},
      {"truncated", std::string("\x30\x05\x0A\x01", 4), 4, KRO_E_DECODE, 0},
  };
  for (const auto& c : kCases) {
    // 77 is a sentinel. Empty input and a negative length leave it untouched, and a primitive
    // first element sets -1 without registering. A handle value of 0 in the table marks inputs
    // that register a handle before the parse fails.
    int32_t h = 77;
    const kroStatus status = Module().Fn<kSlotCreate>()(
        nullptr, &h, c.bytes.empty() ? nullptr : c.bytes.data(), c.length);
    EXPECT_EQ(status, c.status) << c.name;
    if (c.handle == 0) {
      EXPECT_GT(h, 0) << c.name;  // registered; the parse failed
    } else {
      EXPECT_EQ(h, c.handle) << c.name;
    }
    // Skips the sentinel and -1, so only handles the create issued are released.
    if (h > 0 && h != 77) Module().Release(h);
  }
  // A null handle output is refused even when the input is a valid empty SEQUENCE.
  EXPECT_EQ(Module().Fn<kSlotCreate>()(nullptr, nullptr, "\x30\x00", 2), KRO_E_INVALID_ARG);
}

// Input up to kMaxResponseInput is taken (a real response padded with zero
// octets); one octet more is refused before it is loaded.
TEST(OcspResponseStates, CreateRefusesInputAboveTheCap) {
  std::string atCap = Fixture("openssl_good_by_name.der");
  // Pads the fixture with zero octets to exactly kMaxResponseInput. The count of 1 shows that
  // trailing zeros after the DER are accepted.
  atCap.resize(static_cast<size_t>(kMaxResponseInput), '\0');
  Opened taken(atCap);
  EXPECT_EQ(taken.status(), KRO_OK);
  EXPECT_GT(taken.handle(), 0);
  int32_t count = 0;
  EXPECT_EQ(Module().Count(taken.handle(), &count), KRO_OK);
  EXPECT_EQ(count, 1);

  std::string above = atCap;
  above.push_back('\0');
  int32_t h = 77;
  EXPECT_EQ(Module().Fn<kSlotCreate>()(nullptr, &h, above.data(),
                                        static_cast<int32_t>(above.size())),
            KRO_E_INVALID_ARG);
  // One octet above the cap is refused, and the handle output is set to -1 rather than left at 77.
  EXPECT_EQ(h, -1);
}

TEST(OcspResponseStates, UnknownHandleInEveryQuerySlot) {
  // Released handles and numbers never issued behave the same.
  int32_t released = -1;
  ASSERT_EQ(Module().Create(Fixture("openssl_good_by_name.der"), &released), KRO_OK);
  Module().Release(released);
  // A released handle, a large number never issued and a negative number must all give the same
  // statuses.
  for (const int32_t h : {released, 0x7FFFFFF0, -5}) {
    int32_t value = 99;
    // Value outputs are set to -1 even for an unknown handle, so a caller never reads a stale
    // value.
    EXPECT_EQ(Module().Status(h, &value), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(value, -1);
    value = 99;
    EXPECT_EQ(Module().CertStatus(h, 0, &value), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(value, -1);
    value = 99;
    EXPECT_EQ(Module().ReasonIndex(h, 0, &value), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(value, -1);
    std::string text;
    EXPECT_EQ(Module().Xml(h, &text), KRO_E_NOT_INITIALISED);
    kroStatus s = 0;
    for (const size_t slot : {kSlotGetBasicBytes, kSlotGetTbsDer, kSlotGetEncoded,
                              kSlotGetVersion, kSlotGetResponderIdDer, kSlotGetProducedAt,
                              kSlotGetProducedAtDer}) {
      Bytes(slot, h, &s);
      EXPECT_EQ(s, KRO_E_NOT_INITIALISED) << slot;
    }
    for (const size_t slot : {kSlotGetThisUpdate, kSlotGetNextUpdate, kSlotGetRevocationTime,
                              kSlotGetReasonName}) {
      Indexed(slot, h, 0, &s);
      EXPECT_EQ(s, KRO_E_NOT_INITIALISED) << slot;
    }
    std::vector<std::string> list;
    EXPECT_EQ(Module().Certificates(h, &list), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(Module().CertId(h, 0, &list), KRO_E_NOT_INITIALISED);
    std::string a;
    std::string b;
    EXPECT_EQ(Module().Signature(h, &a, &b), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(Module().ResponderId(h, &value, &a), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(Module().Count(h, &value), KRO_E_NOT_INITIALISED);
    // Releasing an unknown handle, including one already released, still reports KRO_OK.
    EXPECT_EQ(Module().Release(h), KRO_OK);
  }
  EXPECT_EQ(Module().Fn<kSlotNoop>()(), KRO_OK);
}

TEST(OcspResponseStates, HandleZeroAndNullOutputs) {
  Opened r(Fixture("openssl_good_by_name.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  void* bytes = nullptr;
  int32_t length = 0;
  char* text = nullptr;
  // Handle 0 is refused before the lookup in slots 6, 8, 9 and 10.
  EXPECT_EQ(Module().Fn<kSlotGetXml>()(0, &text, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetBasicBytes>()(0, &bytes, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetTbsDer>()(0, &bytes, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetSignature>()(0, &bytes, &length, &bytes, &length, &bytes,
                                             &length),
            KRO_E_INVALID_ARG);
  const int32_t h = r.handle();
  // With a live handle, a null pointer in any required output is refused with KRO_E_INVALID_ARG.
  EXPECT_EQ(Module().Fn<kSlotGetXml>()(h, nullptr, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetXml>()(h, &text, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetStatus>()(h, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetCount>()(h, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetCertId>()(h, nullptr, 0), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetCertStatus>()(h, nullptr, 0), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetThisUpdate>()(h, nullptr, &length, 0), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetEncoded>()(h, &bytes, nullptr), KRO_E_INVALID_ARG);
  int32_t kind = 0;
  EXPECT_EQ(Module().Fn<kSlotGetResponderId>()(h, &kind, nullptr, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(Module().Fn<kSlotGetCertificates>()(h, nullptr, &length), KRO_E_INVALID_ARG);
}

TEST(OcspResponseStates, IndexOutsideTheResponses) {
  Opened r(Fixture("openssl_good_by_name.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  // One past the single response, a negative index and INT32_MAX are all out of range. Each gives
  // KRO_E_INVALID_ARG and sets value outputs to -1.
  for (const int32_t index : {-1, 1, 0x7FFFFFFF}) {
    int32_t value = 99;
    EXPECT_EQ(Module().CertStatus(r.handle(), index, &value), KRO_E_INVALID_ARG);
    EXPECT_EQ(value, -1);
    value = 99;
    EXPECT_EQ(Module().ReasonIndex(r.handle(), index, &value), KRO_E_INVALID_ARG);
    EXPECT_EQ(value, -1);
    kroStatus s = 0;
    Indexed(kSlotGetThisUpdate, r.handle(), index, &s);
    EXPECT_EQ(s, KRO_E_INVALID_ARG);
    std::vector<std::string> id;
    EXPECT_EQ(Module().CertId(r.handle(), index, &id), KRO_E_INVALID_ARG);
  }
}

TEST(OcspResponseStates, EmptyValueLeavesOutputsAsTheyWere) {
  Opened r(Fixture("enc_single_extensions.der"));
  ASSERT_EQ(r.status(), KRO_OK);
  int stale = 0;
  void* bytes = &stale;
  int32_t length = 1234;
  // The address of a local and 1234 are sentinels. Response 1 has no nextUpdate, so the slot must
  // leave both outputs as they were.
  EXPECT_EQ(Module().Fn<kSlotGetNextUpdate>()(r.handle(), &bytes, &length, 1), KRO_E_INVALID_ARG);
  EXPECT_EQ(bytes, &stale);
  EXPECT_EQ(length, 1234);
  // The signature slot's third output never gets a value.
  void* oid = nullptr;
  void* signature = nullptr;
  void* third = &stale;
  int32_t oidLength = 0;
  int32_t signatureLength = 0;
  int32_t thirdLength = 4321;
  EXPECT_EQ(Module().Fn<kSlotGetSignature>()(r.handle(), &oid, &oidLength, &signature,
                                             &signatureLength, &third, &thirdLength),
            KRO_OK);
  EXPECT_EQ(third, &stale);
  EXPECT_EQ(thirdLength, 4321);
  // Only the OID and signature outputs are allocated by the slot, so only those two are freed.
  std::free(oid);
  std::free(signature);
}

}  // namespace
