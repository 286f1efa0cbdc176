// Subject public key info: decoding, key value and length, explicit and
// named elliptic curves through Crypto++, and the <SubjPubKeyInfo> element.
// The keys come from tests/data/x509ext/spki_cases.txt (made with Python's
// cryptography and openssl); the explicit parameters of named curves are
// compared with what openssl writes for the same curves.
#include <cryptopp/filters.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/registry/handle_registry.h"
#include "modules/pkix/spki/ec_params.h"
#include "modules/pkix/spki/named_curve.h"
#include "modules/pkix/spki/spki_info.h"
#include "modules/pkix/spki/spki_xml.h"
#include "tests/modules/pkix/ext_support.h"

namespace {

using namespace x509test;

// One fixture key: its DER and the key size from the fixture's third field.
struct KeyCase {
  std::string der;
  std::string bits;  // from cryptography, "-" where it has none
};

const std::map<std::string, KeyCase>& KeyCases() {
  // Loaded once on first use; each fixture line holds label, hex and bits, separated by
  // whitespace, and a repeated label overwrites the earlier one.
  static const std::map<std::string, KeyCase> cases = [] {
    std::map<std::string, KeyCase> out;
    std::istringstream lines(ReadFile(FixturePath("spki_cases.txt")));
    std::string label, hex, bits;
    while (lines >> label >> hex >> bits) out[label] = KeyCase{Unhex(hex), bits};
    return out;
  }();
  return cases;
}

struct Decoded {
  Tree tree;
  x509::SpkiInfo info;
};

// An unknown label records a test failure and returns an empty Decoded, so the callers go on
// without crashing.
Decoded Decode(const std::string& label) {
  Decoded d;
  const auto it = KeyCases().find(label);
  if (it == KeyCases().end()) {
    ADD_FAILURE() << "no key case " << label;
    return d;
  }
  d.tree = Parse(it->second.der);
  EXPECT_TRUE(x509::DecodeSpkiInfo(d.info, d.tree.root, d.tree.input)) << label;
  return d;
}

std::string Xml(const x509::SpkiInfo& info) {
  std::ostringstream out;
  x509::WriteSpkiXml(info, out);
  return out.str();
}

// The subjectPublicKey octets after the unused-bits count.
std::string KeyOctets(const Decoded& d) {
  // The first content octet of a BIT STRING is its unused-bits count, which substr(1) drops.
  return asn1::NodeContent(d.info.publicKey, d.tree.input).substr(1);
}

std::string Frame(const std::string& algorithm, const std::string& items) {
  return "<SubjPubKeyInfo>\n<Alg val=\"" + algorithm + "\"/>\n<Items>\n" + items +
         "</Items>\n</SubjPubKeyInfo>\n";
}

std::string Item(const std::string& key, const std::string& value) {
  return "<Item key=\"" + key + "\" val=\"" + value + "\"/>\n";
}

struct Description {
  std::string key;
  // Starts at -1 so a test can tell whether DescribePublicKey set it.
  int32_t bits = -1;
  std::string first;
  std::string second;
  bool raw = false;
};

Description Describe(const x509::SpkiInfo& info) {
  Description d;
  // Fills key, bits, first, second and raw in one call.
  x509::DescribePublicKey(info, d.key, d.bits, d.first, d.second, &d.raw);
  return d;
}

constexpr const char* kRsa = "1.2.840.113549.1.1.1";
constexpr const char* kEc = "1.2.840.10045.2.1";

// The length is eight times the modulus octets, less 8 only when the first octet is 00: 257 octets
// give 2048, 256 octets starting 0x7F also 2048, and 129 starting 0x03 give 1032.
TEST(SpkiTest, RsaModulusLengthIsRoundedByItsFirstOctet) {
  const struct {
    const char* label;
    int32_t bits;
    size_t modulusOctets;
  } cases[] = {
      {"rsa2048", 2048, 257},     // 00 sign octet: less 8
      {"rsa2047_7f", 2048, 256},  // 0x7F reduces nothing: 2047 bits count as 2048
      {"rsa1026_03", 1032, 129},  // 0x03 reduces nothing: 8 x 129
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.label);
    const Description desc = Describe(d.info);
    EXPECT_EQ(desc.bits, c.bits) << c.label;
    ASSERT_EQ(desc.first.size(), c.modulusOctets) << c.label;
    // For RSA the key text equals the modulus and second holds the public exponent.
    EXPECT_EQ(desc.key, desc.first) << c.label;
    EXPECT_EQ(Hex(desc.second), "010001") << c.label;
    EXPECT_FALSE(desc.raw) << c.label;
    // The key text drops the first modulus octet, whatever it is.
    EXPECT_EQ(Xml(d.info),
              Frame(kRsa, Item("Key", Hex(desc.first.substr(1))) + Item("Par", "010001") +
                              Item("Lng", std::to_string(c.bits))))
        << c.label;
  }
  // Checks that the fixture's own bits agree with the 2048 used above.
  EXPECT_EQ(KeyCases().at("rsa2048").bits, "2048");
}

// The XML lists only the key octets and the length, and that length must equal the fixture's key
// size for both named and explicit curves.
TEST(SpkiTest, NamedCurvesAreWrittenInExplicitFormWithTheirLength) {
  for (const char* label :
       {"p256", "p384", "p521", "brainpoolp256r1", "sect233k1", "sect283r1", "p256_explicit"}) {
    const Decoded d = Decode(label);
    const std::string& bits = KeyCases().at(label).bits;  // cryptography's key size
    EXPECT_EQ(Xml(d.info), Frame(kEc, Item("Key", Hex(KeyOctets(d))) + Item("Lng", bits))) << label;
    EXPECT_EQ(std::to_string(Describe(d.info).bits), bits) << label;
  }
  const Decoded named = Decode("p256");
  // A named key gives its curve OID in dotted form and leaves ecParams unset; only the explicit
  // variant sets it.
  EXPECT_EQ(x509::NamedCurveText(named.info), "1.2.840.10045.3.1.7");
  EXPECT_FALSE(named.info.ecParams.IsSet());
  EXPECT_TRUE(Decode("p256_explicit").info.ecParams.IsSet());
}

// An unknown curve OID expands to nothing; the listing shows the OID itself, and Lng and bits are
// both 0.
TEST(SpkiTest, UnknownCurveShowsItsOidAndNoLength) {
  const Decoded d = Decode("ec_unknown_curve");
  EXPECT_EQ(x509::ExpandNamedCurve(d.info), "");
  EXPECT_EQ(Xml(d.info), Frame(kEc, Item("OID", "1.2.3.4.5.6") + Item("Key", Hex(KeyOctets(d))) +
                                        Item("Lng", "0")));
  EXPECT_EQ(Describe(d.info).bits, 0);
}

// A NULL and a missing parameters field give the same listing: every item present and empty,
// including Key, and Lng 0.
TEST(SpkiTest, MissingOrNullParametersGiveTheEmptyListing) {
  const std::string listing =
      Frame(kEc, Item("Version", "") + Item("OID", "") + Item("FieldID", "") + Item("A", "") +
                     Item("B", "") + Item("Base", "") + Item("Order", "") + Item("Cofactor", "") +
                     Item("Key", "") + Item("Lng", "0"));
  for (const char* label : {"ec_null_params", "ec_no_params"}) {
    EXPECT_EQ(Xml(Decode(label).info), listing) << label;
  }
}

// Raw keys count eight bits per key octet: 32 octets give 256, 57 give 456, one octet gives 8.
TEST(SpkiTest, RawAndOddKeys) {
  const struct {
    const char* label;
    const char* algorithm;
    int32_t bits;
    bool raw;
  } cases[] = {
      {"ed25519", "1.3.101.112", 256, true},
      {"ed448", "1.3.101.113", 456, true},
      {"x25519", "1.3.101.110", 256, true},
      // First octet 0x30 and a short DER element inside: still raw octets.
      {"ed25519_30", "1.3.101.112", 256, true},
      // A single 0x30 octet is no structure.
      {"short_key_2", kRsa, 8, true},
      {"unknown_raw", "1.2.3.99", 32, true},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.label);
    const Description desc = Describe(d.info);
    EXPECT_EQ(desc.bits, c.bits) << c.label;
    EXPECT_EQ(desc.raw, c.raw) << c.label;
    EXPECT_EQ(desc.key, KeyOctets(d)) << c.label;
    EXPECT_EQ(Xml(d.info), Frame(c.algorithm, Item("Key", Hex(KeyOctets(d))) + Item("Par", "") +
                                                  Item("Lng", std::to_string(c.bits))))
        << c.label;
  }
  // A BIT STRING with only its unused-bits octet.
  const Decoded empty = Decode("short_key_1");
  // A BIT STRING holding only its unused-bits octet gives 0 bits and an empty Key.
  EXPECT_EQ(Describe(empty.info).bits, 0);
  EXPECT_EQ(Xml(empty.info), Frame(kRsa, Item("Key", "") + Item("Par", "") + Item("Lng", "0")));
}

// The DSA key is the y INTEGER; its length is eight times its octets without a leading 00.
TEST(SpkiTest, DsaKeyIsOneIntegerWithoutItsSignOctet) {
  const Decoded d = Decode("dsa2048");
  const Description desc = Describe(d.info);
  // y < p: 2048 bits at most; a leading 00 sign octet is not counted.
  ASSERT_FALSE(desc.key.empty());
  const size_t octets = desc.key.size() - (desc.key[0] == 0 ? 1 : 0);
  EXPECT_EQ(desc.bits, static_cast<int32_t>(8 * octets));
  EXPECT_GE(desc.bits, 2040);
  EXPECT_LE(desc.bits, 2048);
  EXPECT_FALSE(desc.raw);
  // The Key text drops the first octet, as for the RSA modulus.
  EXPECT_EQ(Xml(d.info),
            Frame("1.2.840.10040.4.1", Item("Key", Hex(desc.key.substr(1))) + Item("Par", "") +
                                           Item("Lng", std::to_string(desc.bits))));
}

// These keys are written whole: the algorithm is shown as "OID", the OID item is empty, Key is the
// hex of the entire DER, and Lng is the hex text's length.
TEST(SpkiTest, CardVerifiableKeyAndKeyWithoutBitStringAreShownWhole) {
  for (const char* label : {"cv_key", "ec_named_no_key"}) {
    const Decoded d = Decode(label);
    const std::string hex = Hex(KeyCases().at(label).der);
    EXPECT_EQ(Xml(d.info), Frame("OID", Item("OID", "") + Item("Key", hex) +
                                            Item("Lng", std::to_string(hex.size()))))
        << label;
  }
  // A default SpkiInfo writes nothing at all.
  EXPECT_EQ(Xml(x509::SpkiInfo()), "");
}

// Writing and describing every fixture key must leave the handle registry with exactly as many
// entries as before.
TEST(SpkiTest, NoTemporaryHandleOutlivesAWriter) {
  const size_t before = RegistryCount();
  for (const auto& [label, key] : KeyCases()) {
    const Decoded d = Decode(label);
    Xml(d.info);
    Describe(d.info);
  }
  EXPECT_EQ(RegistryCount(), before);
}

// --- curves -------------------------------------------------------------------

x509::EcParameterTexts Texts(const std::string& parameters, int32_t& bits) {
  // Wraps the parameters in an EC SubjectPublicKeyInfo whose BIT STRING holds only the unused-bits
  // octet.
  const Tree tree = Parse(Seq({Seq({Oid(kEc), parameters}), Tlv(0x03, std::string(1, '\0'))}));
  x509::SpkiInfo info;
  EXPECT_TRUE(x509::DecodeSpkiInfo(info, tree.root, tree.input));
  x509::EcParameterTexts texts;
  // Reset to -1 so the caller sees what DecodeEcParameters wrote.
  bits = -1;
  EXPECT_TRUE(x509::DecodeEcParameters(info, bits, texts));
  return texts;
}

TEST(CurveTest, ExplicitParametersMatchOpensslForNamedCurves) {
  // Each fixture line: label, dotted curve OID, key bits, and the hex of openssl's explicit
  // parameters.
  std::istringstream lines(ReadFile(FixturePath("curve_params.txt")));
  std::string label, dotted, bits, hex;
  int curves = 0;
  while (lines >> label >> dotted >> bits >> hex) {
    ++curves;
    const std::string ours = x509::ExplicitCurveParameters(dotted);
    ASSERT_FALSE(ours.empty()) << label;
    int32_t ourBits = 0;
    int32_t theirBits = 0;
    // Both parameter sets go through the same decoder, so the fields are compared after decoding
    // rather than as raw octets.
    const x509::EcParameterTexts a = Texts(ours, ourBits);
    const x509::EcParameterTexts b = Texts(Unhex(hex), theirBits);
    EXPECT_EQ(Hex(a.version), "01") << label;
    EXPECT_EQ(a.fieldType, b.fieldType) << label;
    EXPECT_EQ(Hex(a.prime), Hex(b.prime)) << label;
    EXPECT_EQ(Hex(a.a), Hex(b.a)) << label;
    EXPECT_EQ(Hex(a.b), Hex(b.b)) << label;
    EXPECT_EQ(Hex(a.base), Hex(b.base)) << label;  // uncompressed point
    EXPECT_EQ(Hex(a.order), Hex(b.order)) << label;
    EXPECT_EQ(Hex(a.cofactor), Hex(b.cofactor)) << label;
    EXPECT_EQ(std::to_string(ourBits), bits) << label;
  }
  // The fixture must hold exactly eight curves, so a shortened file fails here.
  EXPECT_EQ(curves, 8);
}

// The prime curves' parameters are spelled out without the library's DER
// encoders; what comes out is what the library encodes, for every prime
// curve it knows.
TEST(CurveTest, ExplicitPrimeParametersAreTheLibrarysEncoding) {
  int curves = 0;
  CryptoPP::OID oid;
  // Starting from an empty OID, each call returns the next recommended prime curve, and an empty
  // OID ends the walk.
  while (!(oid = CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>::
               GetNextRecommendedParametersOID(oid))
              .Empty()) {
    std::string dotted;
    // Joins the arcs with dots to get the text form that ExplicitCurveParameters takes.
    for (const CryptoPP::word32 arc : oid.GetValues()) {
      dotted += (dotted.empty() ? "" : ".") + std::to_string(arc);
    }
    CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> params(oid);
    // Without the OID form, DEREncode writes the explicit parameters, and the base point is
    // uncompressed.
    params.SetEncodeAsOID(false);
    params.SetPointCompression(false);
    std::string library;
    CryptoPP::StringSink sink(library);
    params.DEREncode(sink);
    EXPECT_EQ(Hex(x509::ExplicitCurveParameters(dotted)), Hex(library)) << dotted;
    ++curves;
  }
  // A floor rather than an exact count, so the test does not depend on exactly how many curves the
  // library holds.
  EXPECT_GE(curves, 20);
}

TEST(CurveTest, LoadersReportUnknownAndMalformedOids) {
  CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> prime;
  CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N> binary;
  // Each loader knows only its own table.
  EXPECT_EQ(x509::LoadPrimeCurve(prime, "1.2.840.10045.3.1.7"), KRO_OK);
  EXPECT_EQ(x509::LoadBinaryCurve(binary, "1.3.132.0.26"), KRO_OK);
  // A prime curve is not in the binary table and the other way round.
  EXPECT_EQ(x509::LoadBinaryCurve(binary, "1.2.840.10045.3.1.7"), KRO_E_INVALID_ARG);
  EXPECT_EQ(x509::LoadPrimeCurve(prime, "1.3.132.0.26"), KRO_E_INVALID_ARG);
  // Malformed texts: unknown, empty, a single arc, empty arcs, letters, an arc of 2^32, and
  // trailing characters.
  for (const char* text : {"1.2.3.4", "", "1", "1..2", ".1.2", "1.2.", "a.b", "1.2.4294967296",
                           "1.2.840.10045.3.1.7x"}) {
    EXPECT_EQ(x509::LoadPrimeCurve(prime, text), KRO_E_INVALID_ARG) << text;
    EXPECT_EQ(x509::LoadBinaryCurve(binary, text), KRO_E_INVALID_ARG) << text;
    EXPECT_EQ(x509::ExplicitCurveParameters(text), "") << text;
  }
}

TEST(CurveTest, KeyLengthTableFromTheGroupOrder) {
  // Order content octets: a length and the first two octets, rest filler.
  const auto order = [](size_t octets, int c0, int c1) {
    // Filler 0x55 means that only the length and the first two octets set by the case matter.
    std::string o(octets, '\x55');
    if (octets > 0) o[0] = static_cast<char>(c0);
    if (octets > 1) o[1] = static_cast<char>(c1);
    return o;
  };
  const struct {
    const char* rule;
    std::string order;
    int32_t bits;
  } cases[] = {
      {"240 bits 00 80", order(30, 0x00, 0x80), 233},
      {"288 bits 01 FF", order(36, 0x01, 0xFF), 283},
      {"200 bits 01 00", order(25, 0x01, 0x00), 193},
      {"416 bits 01 00", order(52, 0x01, 0x00), 409},
      {"240 bits 01 00", order(30, 0x01, 0x00), 233},
      {"528 bits 01 FF", order(66, 0x01, 0xFF), 521},
      {"408 bits 7F", order(51, 0x7F, 0x12), 409},
      {"01 00 elsewhere", order(20, 0x01, 0x00), 168},
      {"01 01", order(20, 0x01, 0x01), 168},
      {"01 other", order(20, 0x01, 0x02), 159},
      {"03 40", order(20, 0x03, 0x40), 167},
      {"03 other", order(20, 0x03, 0x41), 155},
      {"7F FF", order(20, 0x7F, 0xFF), 159},
      {"7F other", order(20, 0x7F, 0x00), 161},
      {"40", order(20, 0x40, 0x00), 159},
      {"20", order(20, 0x20, 0x00), 159},
      {"15", order(20, 0x15, 0x00), 159},
      {"0C", order(20, 0x0C, 0x00), 159},
      {"02", order(20, 0x02, 0x00), 155},
      {"04", order(20, 0x04, 0x00), 155},
      {"00", order(33, 0x00, 0xFF), 256},
      {"anything else", order(32, 0xFF, 0xFF), 256},
      {"one octet 01", order(1, 0x01, 0), 7},
      {"empty", order(0, 0, 0), 0},
      {"too long to count", order(x509::kMaxCountedKeyOctets + 1, 0x01, 0x00), 0},
  };
  // Examples from the table: 30 octets starting 00 80 give 233; 33 starting 00 give 256 (8×33−8);
  // 32 starting FF give 256 (8×32); one octet 01 gives 7; empty and overlong orders give 0.
  for (const auto& c : cases) EXPECT_EQ(x509::EcKeyBitsFromOrder(c.order), c.bits) << c.rule;
}

TEST(CurveTest, IncompleteParametersStopWhereTheyEnd) {
  // version, fieldID without its prime: the version is read, the rest not.
  const Tree tree =
      Parse(Seq({Seq({Oid(kEc), Seq({Tlv(0x02, "\x01"), Seq({Oid("1.2.840.10045.1.1")}), Seq({}),
                                     Tlv(0x04, "\x04")})}),
                 Tlv(0x03, std::string(1, '\0'))}));
  x509::SpkiInfo info;
  ASSERT_TRUE(x509::DecodeSpkiInfo(info, tree.root, tree.input));
  int32_t bits = 77;
  x509::EcParameterTexts texts;
  // Decoding fails on the missing prime but keeps what was read before it.
  EXPECT_FALSE(x509::DecodeEcParameters(info, bits, texts));
  // bits is written only once the order is reached, so the 77 stays.
  EXPECT_EQ(bits, 77);  // unchanged before the order
  EXPECT_EQ(Hex(texts.version), "01");
  EXPECT_EQ(texts.fieldType, "1.2.840.10045.1.1");
  EXPECT_EQ(texts.prime, "");
}

}  // namespace
