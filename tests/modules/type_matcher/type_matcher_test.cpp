// The stream type matcher through its FacetTable: files made by openssl and
// crafted byte streams as one table of expected codes, the probes' edge
// cases, and the slots' refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/loaded_decoder.h"
#include "kernel/asn1/aobj.h"
#include "kernel/asn1/obj_nodes.h"
#include "modules/type_matcher/facet/type_matcher_slots.h"
#include "modules/type_matcher/stream_probes.h"

namespace {

// Loads the module once per process. A failed load throws and is retried on the next call.
krohost::LoadedDecoder& Module() {
  static std::unique_ptr<krohost::LoadedDecoder> module = [] {
    std::string error;
    auto loaded = krohost::LoadedDecoder::Load(Krnl::kTypeMatcherContract, KRO_TYPE_MATCHER_MODULE,
                                               &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *module;
}

// Reads a whole fixture as binary from under KRO_TEST_DATA. A missing file throws, so a case
// cannot silently match empty input.
std::string Fixture(const std::string& path) {
  std::ifstream in(std::string(KRO_TEST_DATA) + "/" + path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs load, match, a second match and release on one handle, and returns the status of the first
// match.
kroStatus Match(const std::string& bytes, int32_t* type) {
  int32_t h = -1;
  const auto load = Module().Slot<typematch::TypeMatchLoadFn>(typematch::kSlotLoad);
  const auto match = Module().Slot<typematch::TypeMatchMatchFn>(typematch::kSlotMatch);
  const auto release = Module().Slot<typematch::TypeMatchReleaseFn>(typematch::kSlotRelease);
  // Load refuses a null pointer even with length 0 (see 604), so empty input passes a pointer to a
  // local byte with length 0.
  const char empty = 0;
  kroStatus s = load(bytes.empty() ? &empty : bytes.data(), static_cast<int32_t>(bytes.size()), &h);
  if (s != KRO_OK) return s;
  s = match(h, type);
  // A second match of the same handle reuses the kept parse and agrees.
  int32_t again = -1;
  EXPECT_EQ(match(h, &again), s);
  if (s == KRO_OK) {
    EXPECT_EQ(again, *type);
  }
  // The handle is released even when the match fails.
  EXPECT_EQ(release(h), KRO_OK);
  return s;
}

// Crafted DER.
using asn1::AObjRef;
// Builds a constructed node with the given tag and adds the children in order.
AObjRef C(uint16_t tag, std::initializer_list<AObjRef> children) {
  AObjRef n = asn1::MakeCObj(tag, 0, 0);
  for (const AObjRef& c : children) n->AddChild(c);
  return n;
}
AObjRef Oid(const char* dotted) { return asn1::MakeOidObj(0x06, dotted); }
AObjRef P(uint16_t tag, const std::string& content) { return asn1::MakeObjFull(tag, content); }
std::string Der(const AObjRef& n) { return asn1::EncodeToString(*n, std::string()); }

// SignedData with encapsulated content and signed attributes naming `attrs`.
std::string Signed(const std::string& content, std::initializer_list<const char*> attrs,
                   const char* contentType = "1.2.840.113549.1.7.1") {
  // Wraps a SignedData under the PKCS#7 signedData OID. The SignedData has version 1, an empty
  // digest-algorithm set, the encapsulated content and one SignerInfo. Each signed attribute is a
  // SEQUENCE of its OID and a SET that holds an empty SEQUENCE.
  AObjRef signedAttrs = asn1::MakeCObj(0xA0, 0, 0);
  for (const char* a : attrs) signedAttrs->AddChild(C(0x30, {Oid(a), C(0x31, {C(0x30, {})})}));
  // Empty content leaves out the [0] content, which makes a detached signature.
  AObjRef encap = content.empty() ? C(0x30, {Oid(contentType)})
                                  : C(0x30, {Oid(contentType), C(0xA0, {P(0x04, content)})});
  const AObjRef signerInfo = C(0x30, {P(0x02, "\x01"), signedAttrs});
  const AObjRef sd = C(0x30, {P(0x02, "\x01"), C(0x31, {}), encap, C(0x31, {signerInfo})});
  return Der(C(0x30, {Oid("1.2.840.113549.1.7.2"), C(0xA0, {sd})}));
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (const int v : b) s += static_cast<char>(v);
  return s;
}

// Signed results keep 0x72 in the low 16 bits and carry flags above them, and the flags combine by
// OR. For example, the PDF flag 0x8400000 with the signature time-stamp flag 0x100000 gives
// 0x8500072.
TEST(TypeMatcher, Codes) {
  const std::string binary = Bytes({0x00, 0x01, 0x02, 0xFE, 0x03, 0x04, 0x05, 0xFF, 0x00, 0x9F});
  const std::string tsToken = "1.2.840.113549.1.9.16.2.14";
  const std::string contentTs = "1.2.840.113549.1.9.16.2.24";
  const std::string pkcs12 = Fixture("pkcs12/legacy.p12");
  // The PDF marker is found at offset 12 but not at offset 20. ZIP needs the bytes 03 04 after PK.
  // UTF-8 text and XML with a BOM give 0x1006, while ASCII and Latin-1 give 0x1001. DER that fails
  // to parse, including a truncated PKCS#12, gives 1, while DER that parses but has no known shape
  // gives 0.
  const struct {
    const char* name;
    std::string bytes;
    uint32_t code;
  } cases[] = {
      {"cms_data", Fixture("type_matcher/data.p7"), 0x71},
      {"cms_data_short_text_is_text", Fixture("type_matcher/data_text.p7"), 0x1001},
      {"cms_signed_pdf_attached", Fixture("type_matcher/signed_pdf.p7"), 0x8400072},
      {"cms_signed_text_attached", Fixture("type_matcher/signed_text.p7"), 0x2400072},
      {"cms_signed_detached", Fixture("type_matcher/signed_detached.p7"), 0x72},
      {"cms_enveloped", Fixture("type_matcher/enveloped.p7"), 0x73},
      {"cms_digested", Fixture("type_matcher/digested.p7"), 0x75},
      {"cms_encrypted", Fixture("type_matcher/encrypted.p7"), 0x76},
      {"ts_reply_token", Fixture("type_matcher/tst_token.der"), 0x20000072},
      {"pkcs12", pkcs12, 0x81},
      {"pkcs12_truncated", pkcs12.substr(0, pkcs12.size() / 2), 1},
      {"certificate", Fixture("x509/full_v3.der"), 0},
      {"pdf", Fixture("type_matcher/doc.pdf"), 0x1004},
      {"pdf_marker_at_offset_12", std::string(12, ' ') + "%PDF-1.7", 0x1004},
      {"pdf_marker_at_offset_20", std::string(20, ' ') + "%PDF-1.7", 0x1001},
      {"xml", "<?xml version=\"1.0\"?><a/>", 0x1005},
      {"xml_with_bom", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", 0x1006},
      {"tiff_little_endian", Bytes({0x49, 0x49, 0x2A, 0x00, 0x08, 0, 0, 0}), 0x1003},
      {"tiff_big_endian", Bytes({0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 8}), 0x1003},
      {"zip", Bytes({0x50, 0x4B, 0x03, 0x04, 0x14, 0x00}), 0x1002},
      {"zip_needs_small_bytes", "PK00 and text", 0x1001},
      {"zip_needs_four_bytes", "PK\x03", 0x1001},
      {"cvc", Bytes({0x7F, 0x21, 0x81, 0xE0}), 0x105},
      {"utf8_umlauts", "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen", 0x1006},
      {"ascii", "plain ASCII text\r\n", 0x1001},
      {"latin1_umlauts", "Gr\xFC\xDF" "e aus M\xFCnchen", 0x1001},
      {"binary", binary, 0},
      {"empty", "", 0x1001},
      {"der_of_text_is_text", Der(C(0x30, {P(0x0C, "a long enough UTF8String value")})), 0x1001},
      {"der_not_parsing", Bytes({0x30, 0x82, 0x10, 0x00, 0x02, 0x01, 0x00, 0x80, 0x80, 0x80}), 1},
      {"der_without_children", Bytes({0x30, 0x00, 0x80, 0x81, 0x82, 0x83}), 0},
      {"der_unknown_oid", Der(C(0x30, {Oid("1.2.840.113549.1.7.99"), P(0x04, binary)})), 0},
      {"der_oid_as_string",
       Der(C(0x30, {P(0x0C, "1.2.840.113549.1.7.1"), C(0xA0, {P(0x04, binary)})})) + binary, 0},
      {"signed_xml", Signed("<?xml version=\"1.0\"?>", {}), 0x410072},
      {"signed_utf8", Signed("\xC3\xA4\xC3\xB6", {}), 0x420072},
      {"signed_tiff", Signed(Bytes({0x49, 0x49, 0x2A, 0x00}), {}), 0x4400072},
      {"signed_other_content", Signed(binary, {}), 0x800072},
      {"signed_pdf_with_signature_ts", Signed("%PDF-1.4", {tsToken.c_str()}), 0x8500072},
      {"signed_detached_with_signature_ts", Signed("", {tsToken.c_str()}), 0x100072},
      {"signed_with_content_ts", Signed("", {contentTs.c_str()}), 0x200072},
      {"signed_trust_list", Signed("", {"1.3.6.1.4.1.311.10.1"}), 0x800072},
      {"signed_security_object", Signed("", {"0.4.0.127.0.7.3.2.1"}), 0x1000072},
      {"tstinfo_and_encapsulated_data", Signed(binary, {"1.2.840.113549.1.9.16.1.4"}), 0x800072},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t type = -1;
    ASSERT_EQ(Match(c.bytes, &type), KRO_OK);
    // On a mismatch the code is printed in hex, matching the table.
    EXPECT_EQ(static_cast<uint32_t>(type), c.code) << std::hex << "0x" << type;
  }
}

// Refused loads leave h at 9 and a refused match leaves type at 5, so refusals write nothing to
// the out-parameters. Releasing an already released handle still returns KRO_OK.
TEST(TypeMatcher, SlotRefusals) {
  const auto load = Module().Slot<typematch::TypeMatchLoadFn>(typematch::kSlotLoad);
  const auto match = Module().Slot<typematch::TypeMatchMatchFn>(typematch::kSlotMatch);
  const auto release = Module().Slot<typematch::TypeMatchReleaseFn>(typematch::kSlotRelease);
  int32_t h = 9;
  EXPECT_EQ(load(nullptr, 0, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(load("abc", -1, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(load("abc", 3, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, 9);
  int32_t type = 5;
  EXPECT_EQ(match(0x7FFF0000, &type), KRO_E_INVALID_ARG);
  EXPECT_EQ(type, 5);
  ASSERT_EQ(load("abc", 3, &h), KRO_OK);
  EXPECT_EQ(match(h, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(release(h), KRO_OK);
  EXPECT_EQ(release(h), KRO_OK);
  EXPECT_EQ(match(h, &type), KRO_E_INVALID_ARG);
}

// A true result needs at least one valid multibyte sequence, so pure ASCII is false. Overlongs,
// surrogates, U+FFFE and U+FFFF, values above U+10FFFF and a lead byte of F5 give false when they
// stand alone. An overlong, or a lead byte with a bad continuation, placed before a valid sequence
// is skipped. A continuation byte or F8 in lead position ends the walk with false even after a
// valid sequence. A sequence cut off at the end is ignored.
TEST(StreamProbes, LooksLikeUtf8) {
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"two_byte", "\xC3\xA4", true},
      {"ascii_only", "abc", false},
      {"overlong_c0", "\xC0\xAF", false},
      {"overlong_then_valid", "\xC1\xBF\xC3\xA4", true},
      {"overlong_e0", "\xE0\x9F\xBF", false},
      {"three_byte", "\xE0\xA0\x80", true},
      {"surrogate", "\xED\xA0\x80", false},
      {"fffe_ffff", "\xEF\xBF\xBE\xEF\xBF\xBF", false},
      {"bom", "\xEF\xBB\xBF", true},
      {"four_byte", "\xF0\x9F\x98\x80", true},
      {"overlong_f0", "\xF0\x8F\xBF\xBF", false},
      {"above_10ffff", "\xF4\x90\x80\x80", false},
      {"lead_f5", "\xF5\x80\x80\x80", false},
      {"continuation_in_lead_ends_walk", "\xC3\xA4\x80", false},
      {"f8_ends_walk", "\xC3\xA4\xF8", false},
      {"cut_off_at_end", "\xC3\xA4\xE2\x82", true},
      {"only_cut_off", "\xE2\x82", false},
      {"bad_continuation_skipped", "\xC3\x41\xC3\xA4", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typematch::LooksLikeUtf8(c.bytes), c.utf8) << c.name;
  }
}

// At most the first 4096 bytes are examined, and at least four in five of them must count as text,
// so 10 bytes need 8.
TEST(StreamProbes, MostlyTextThreshold) {
  // n = 10 needs 8 counted bytes; NUL bytes never count.
  EXPECT_TRUE(typematch::IsMostlyText(std::string(8, 'a') + std::string(2, '\0')));
  EXPECT_FALSE(typematch::IsMostlyText(std::string(7, 'a') + std::string(3, '\0')));
  // Bytes 0x80 and above count as text here, as do tab, CR and LF.
  EXPECT_TRUE(typematch::IsMostlyText("\x80\x81\x84\x8E\x94\x99\x9A\xC4\xD6\xDC\xE4\xF6\xFC\t\r\n"));
  // Only the first 4096 bytes count: 3276 of them are needed.
  const std::string text(3276, 'a');
  // The 9000 NUL bytes beyond the 4096-byte window do not affect the result.
  EXPECT_TRUE(typematch::IsMostlyText(text + std::string(820, '\0') + std::string(9000, '\0')));
  EXPECT_FALSE(typematch::IsMostlyText(std::string(3275, 'a') + std::string(821, '\0')));
  // Empty input counts as text, which fits the empty stream matching 0x1001 in the Codes table.
  EXPECT_TRUE(typematch::IsMostlyText(""));
}

}  // namespace
