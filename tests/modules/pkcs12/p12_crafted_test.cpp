// The PFX walk, the decryption and the pairing on crafted files: the schema
// driven in-process over a registry of its own, the cipher suite the
// counting stand-in.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>

#include "kernel/export/export_alloc.h"
#include "kernel/registry/handle_registry.h"
#include "modules/pkcs12/ckro_dec_resp_p12.h"
#include "tests/fakes/cipher_suite/counting_cipher_suite.h"
#include "tests/modules/pkcs12/pfx_builder.h"

namespace {

using krofake::CountingCipherSuite;
using namespace pfx;

const std::string kPassword("\0p\0w\0\0", 6);
const std::string kCertA = Der(Seq({Prim(0x02, "A")}));
const std::string kCertB = Der(Seq({Prim(0x02, "B")}));
const std::string kCertC = Der(Seq({Prim(0x02, "C")}));

Pbe DefaultPbe() {
  Pbe pbe;
  pbe.password = kPassword;
  return pbe;
}

// A file decoded and decrypted with the right password, over a registry of
// its own; the schema stays alive as long as this object.
struct Decrypted {
  explicit Decrypted(const std::string& file) {
    facetBlock[Krnl::kFacetBlockCipherSuiteWord] = CountingCipherSuite::Instance().Record();
    handle = registry.Add(Krnl::MakeRef<std::string>(file));
    p12 = new Krnl::CkroDecRespP12(facetBlock.data(), registry);
    schema = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(p12);
    const unsigned noLimit = 0;
    ok = registry.Parse(handle, &noLimit, &noLimit) && registry.Build(handle, schema) &&
         p12->DecryptKeyBags(kPassword) && p12->DecryptCertBags(kPassword);
  }
  std::array<Krnl::HostWord, Krnl::kFacetBlockWords> facetBlock{};
  Krnl::HandleRegistry registry;
  Krnl::HandleRegistry::Handle handle = 0;
  Krnl::CkroDecRespP12* p12 = nullptr;
  Krnl::RefPtr<Krnl::CkroAbstrSchema> schema;
  bool ok = false;
};

struct Outcome {
  bool decoded = false;
  bool keys = false;
  bool certs = false;
  kroStatus exportStatus = 0;
  std::vector<std::vector<std::string>> keyItems;  // five per key
  std::vector<std::string> unpaired;
  int registryEntries = 0;  // left behind after the run (only the file's own)
};

std::vector<std::string> Items(const ByteStringList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.count; ++i) {
    const ByteString& b = list.items[i];
    out.emplace_back(b.bytes != nullptr ? std::string(reinterpret_cast<char*>(b.bytes),
                                                      static_cast<size_t>(b.length))
                                        : std::string());
    std::free(b.bytes);
  }
  std::free(list.items);
  return out;
}

Outcome DecodeFile(const std::string& file, const std::string& password = kPassword) {
  CountingCipherSuite::Instance().Reset();
  std::array<Krnl::HostWord, Krnl::kFacetBlockWords> facetBlock{};
  facetBlock[Krnl::kFacetBlockCipherSuiteWord] = CountingCipherSuite::Instance().Record();
  Krnl::HandleRegistry registry;
  const auto h = registry.Add(Krnl::MakeRef<std::string>(file));
  const unsigned noLimit = 0;
  Outcome o;
  auto* p12 = new Krnl::CkroDecRespP12(facetBlock.data(), registry);
  const auto schema = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(p12);
  o.decoded = registry.Parse(h, &noLimit, &noLimit) && registry.Build(h, schema);
  if (o.decoded) {
    o.keys = p12->DecryptKeyBags(password);
    o.certs = o.keys && p12->DecryptCertBags(password);
  }
  ByteStringList* keys = nullptr;
  int32_t count = 0;
  o.exportStatus = p12->P12ExportKeys(&keys, &count);
  if (o.exportStatus == KRO_OK) {
    for (int32_t k = 0; k < count; ++k) o.keyItems.push_back(Items(keys[k]));
    std::free(keys);
  }
  ByteString* certs = nullptr;
  count = 0;
  EXPECT_EQ(p12->P12ExportUnpairedCerts(&certs, &count), KRO_OK);
  for (int32_t i = 0; i < count; ++i) {
    o.unpaired.emplace_back(reinterpret_cast<char*>(certs[i].bytes),
                            static_cast<size_t>(certs[i].length));
    std::free(certs[i].bytes);
  }
  std::free(certs);
  o.registryEntries = static_cast<int>(registry.Count());
  const krofake::CipherCounts& counts = CountingCipherSuite::Instance().Counts();
  EXPECT_EQ(counts.open, counts.close);
  return o;
}

std::string KeyContents(const std::vector<AObjRef>& keyBags) { return SafeContents(keyBags); }

std::string TwoPartFile(const std::vector<AObjRef>& keyBags, const std::vector<AObjRef>& certBags,
                        const Pbe& certPbe = DefaultPbe()) {
  return Pfx({DataInfo(KeyContents(keyBags)), EncryptedInfo(SafeContents(certBags), certPbe)});
}

// A PFX over the two parts with the MacData given.
std::string PfxWithMac(const std::vector<AObjRef>& infos, const AObjRef& macData) {
  return Der(Seq({Prim(0x02, "\x03"), Seq({Oid(kOidData), Explicit0({Octets(Der(Seq(infos)))})}),
                  macData}));
}

// An encryptedData ContentInfo whose EncryptedContentInfo is `eci`.
AObjRef EncryptedInfoWith(const AObjRef& eci) {
  return Seq({Oid(kOidEncryptedData), Explicit0({Seq({Prim(0x02, std::string(1, '\0')), eci})})});
}

// A pkcs8ShroudedKeyBag whose EncryptedPrivateKeyInfo is `epki`.
AObjRef ShroudedKeyBagWith(const AObjRef& epki) {
  return Seq({Oid(kOidShroudedKeyBag), Explicit0({epki}), Set({LocalKeyId("1")})});
}

TEST(P12Crafted, StructureErrorsFailTheDecode) {
  const AObjRef key = ShroudedKeyBag(PrivateKeyInfo(""), DefaultPbe(), {LocalKeyId("1")});
  const AObjRef cert = CertBag(kCertA, {LocalKeyId("1")});
  const std::string keys = KeyContents({key});
  const std::string certs = SafeContents({cert});
  const AObjRef dataInfo = DataInfo(keys);
  const AObjRef encryptedInfo = EncryptedInfo(certs, DefaultPbe());
  const AObjRef digestAlgorithm = Seq({Oid("1.3.14.3.2.26"), Prim(0x05, "")});
  const AObjRef pbeWithoutParameters = Seq({Oid(kOid3Des)});
  const std::string encrypted = Encrypt(certs, DefaultPbe());
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"no_encrypted_data", Pfx({DataInfo(keys)})},
      {"no_data", Pfx({EncryptedInfo(certs, DefaultPbe())})},
      {"no_mac", Pfx({DataInfo(keys), EncryptedInfo(certs, DefaultPbe())}, false)},
      {"version_not_integer",
       Der(Seq({Octets("\x03"), Seq({Oid(kOidData), Explicit0({Octets(Der(Seq({})))})})}))},
      {"auth_safe_type_as_string",
       Der(Seq({Prim(0x02, "\x03"), Seq({Prim(0x0C, kOidData), Explicit0({Octets("")})}),
                Seq({Seq({})})}))},
      {"key_bag_with_only_a_friendly_name",
       TwoPartFile({ShroudedKeyBag(PrivateKeyInfo(""), DefaultPbe(), {FriendlyName("k")})},
                   {cert})},
      {"auth_safe_not_der", Der(Seq({Prim(0x02, "\x03"),
                                     Seq({Oid(kOidData), Explicit0({Octets("\x30\x05")})}),
                                     Seq({Seq({})})}))},
      // Every element on the paths read must be there.
      {"mac_without_salt",
       PfxWithMac({dataInfo, encryptedInfo},
                  Seq({Seq({digestAlgorithm, Octets(std::string(20, 'm'))})}))},
      {"mac_digest_info_without_digest",
       PfxWithMac({dataInfo, encryptedInfo}, Seq({Seq({digestAlgorithm}), Octets("macsalt!")}))},
      {"cert_part_without_pbe_parameters",
       Pfx({dataInfo, EncryptedInfoWith(Seq({Oid(kOidData), pbeWithoutParameters,
                                             Prim(0x80, encrypted)}))})},
      {"cert_part_without_iteration_count",
       Pfx({dataInfo, EncryptedInfoWith(Seq({Oid(kOidData),
                                             Seq({Oid(kOid3Des), Seq({Octets("saltsalt")})}),
                                             Prim(0x80, encrypted)}))})},
      {"cert_part_without_content",
       Pfx({dataInfo, EncryptedInfoWith(Seq({Oid(kOidData), PbeAlgorithm(DefaultPbe())}))})},
      {"key_bag_without_pbe_parameters",
       Pfx({DataInfo(KeyContents({ShroudedKeyBagWith(
                Seq({pbeWithoutParameters, Octets(Encrypt(PrivateKeyInfo(""), DefaultPbe()))}))})),
            encryptedInfo})},
      {"key_bag_without_encrypted_key",
       Pfx({DataInfo(KeyContents({ShroudedKeyBagWith(Seq({PbeAlgorithm(DefaultPbe())}))})),
            encryptedInfo})},
      {"safe_bag_without_type", Pfx({DataInfo(KeyContents({Seq({}), key})), encryptedInfo})},
      {"key_bag_attribute_without_type",
       TwoPartFile({ShroudedKeyBag(PrivateKeyInfo(""), DefaultPbe(), {Seq({}), LocalKeyId("1")})},
                   {cert})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = DecodeFile(c.file);
    EXPECT_FALSE(o.decoded);
    EXPECT_EQ(o.registryEntries, 1);  // every temporary parse removed
  }
}

TEST(P12Crafted, ContentInfosAndKeyBags) {
  const AObjRef cert = CertBag(kCertA, {LocalKeyId("1")});
  const std::string pkcs8A = PrivateKeyInfo("", 'a');
  const std::string pkcs8B = PrivateKeyInfo("", 'b');
  // The second data ContentInfo replaces the first.
  {
    const std::string file =
        Pfx({DataInfo(KeyContents({ShroudedKeyBag(pkcs8A, DefaultPbe(), {LocalKeyId("1")})})),
             DataInfo(KeyContents({ShroudedKeyBag(pkcs8B, DefaultPbe(), {LocalKeyId("2")})})),
             EncryptedInfo(SafeContents({cert}), DefaultPbe())});
    const Outcome o = DecodeFile(file);
    ASSERT_TRUE(o.certs);
    ASSERT_EQ(o.keyItems.size(), 1u);
    EXPECT_EQ(o.keyItems[0][1], pkcs8B);
    EXPECT_EQ(o.keyItems[0][4], "2");
    EXPECT_EQ(o.unpaired, std::vector<std::string>{kCertA});  // "1" names no key now
  }
  // The later of two bags with one identifier replaces the earlier; a bag
  // without attributes is ignored; a bagId that is a string is not a bag.
  {
    Pbe pbe = DefaultPbe();
    const AObjRef asString =
        Seq({Prim(0x0C, kOidShroudedKeyBag), Explicit0({Seq({PbeAlgorithm(pbe), Octets("x")})}),
             Set({LocalKeyId("9")})});
    const std::string file = TwoPartFile(
        {ShroudedKeyBag(pkcs8A, pbe, {LocalKeyId("1")}), ShroudedKeyBag(pkcs8B, pbe, {}, false),
         ShroudedKeyBag(pkcs8B, pbe, {FriendlyName("x"), LocalKeyId("1")}), asString},
        {cert});
    const Outcome o = DecodeFile(file);
    ASSERT_TRUE(o.certs);
    ASSERT_EQ(o.keyItems.size(), 1u);
    EXPECT_EQ(o.keyItems[0][1], pkcs8B);
    EXPECT_EQ(o.keyItems[0][3], kCertA);
  }
  // An empty identifier is an identifier; a localKeyID without a value is
  // passed over for the next one.
  {
    const AObjRef noValue = Seq({Oid("1.2.840.113549.1.9.21"), Set({})});
    const std::string file = TwoPartFile(
        {ShroudedKeyBag(pkcs8A, DefaultPbe(), {LocalKeyId("")}),
         ShroudedKeyBag(pkcs8B, DefaultPbe(), {noValue, LocalKeyId("7")})},
        {CertBag(kCertA, {LocalKeyId("")}), CertBag(kCertB, {LocalKeyId("7")})});
    const Outcome o = DecodeFile(file);
    ASSERT_TRUE(o.certs);
    ASSERT_EQ(o.keyItems.size(), 2u);
    EXPECT_EQ(o.keyItems[0][1], pkcs8A);
    EXPECT_EQ(o.keyItems[0][3], kCertA);
    EXPECT_EQ(o.keyItems[0][4], "");
    EXPECT_EQ(o.keyItems[1][1], pkcs8B);
    EXPECT_EQ(o.keyItems[1][3], kCertB);
    EXPECT_EQ(o.keyItems[1][4], "7");
    EXPECT_TRUE(o.unpaired.empty());
  }
  // Certificates without any shrouded key bag: decodes, then no keys.
  {
    const Outcome o = DecodeFile(TwoPartFile({}, {cert}));
    EXPECT_TRUE(o.decoded);
    EXPECT_TRUE(o.keys);
    EXPECT_FALSE(o.certs);
    EXPECT_EQ(o.exportStatus, KRO_E_NO_VALUE);
  }
}

TEST(P12Crafted, Pairing) {
  const Pbe pbe = DefaultPbe();
  const std::string file = TwoPartFile(
      {ShroudedKeyBag(PrivateKeyInfo("", 'a'), pbe, {LocalKeyId("A")}),
       ShroudedKeyBag(PrivateKeyInfo("", 'b'), pbe, {LocalKeyId("B")})},
      {CertBag(kCertA, {FriendlyName("a"), LocalKeyId("A")}),  // paired with A
       CertBag(kCertB, {LocalKeyId("Z")}),                      // names no key: unpaired
       CertBag(kCertC, {FriendlyName("c")}),                    // no identifier: unpaired
       CertBag(kCertC, {}, false)});                            // no attributes: nowhere
  const Outcome o = DecodeFile(file);
  ASSERT_TRUE(o.certs);
  ASSERT_EQ(o.keyItems.size(), 2u);
  EXPECT_EQ(o.keyItems[0][3], kCertA);
  EXPECT_EQ(o.keyItems[0][4], "A");
  EXPECT_EQ(o.keyItems[1][3], "");  // key B without certificate: {0, NULL}
  EXPECT_EQ(o.keyItems[1][2], "");  // and without key usage
  EXPECT_EQ(o.unpaired, (std::vector<std::string>{kCertB, kCertC}));
}

TEST(P12Crafted, AlgorithmItemIsAnOidOnly) {
  // A PrivateKeyInfo whose algorithm is a string holding an OID's text: the
  // key is handed out, its algorithm item is {0, NULL}.
  const std::string pkcs8 =
      Der(Seq({Prim(0x02, std::string(1, '\0')), Seq({Prim(0x0C, "1.2.840.10045.2.1")}),
               Octets(Der(Seq({Prim(0x02, "\x01"), Octets(std::string(32, 'k'))})))}));
  const Outcome o = DecodeFile(TwoPartFile({ShroudedKeyBag(pkcs8, DefaultPbe(), {LocalKeyId("1")})},
                                           {CertBag(kCertA, {LocalKeyId("1")})}));
  ASSERT_TRUE(o.certs);
  ASSERT_EQ(o.keyItems.size(), 1u);
  EXPECT_EQ(o.keyItems[0][0], "");
  EXPECT_EQ(o.keyItems[0][1], pkcs8);
  EXPECT_EQ(o.keyItems[0][3], kCertA);
}

TEST(P12Crafted, KeyUsageText) {
  const struct {
    std::string content;
    const char* text;
  } cases[] = {
      {std::string("\x05\xA0", 2), "101000000"},  // digitalSignature, keyEncipherment
      {std::string("\x07\x80", 2), "100000000"},
      {std::string("\x07\x80\x80", 3), "100000001"},  // and decipherOnly
      {std::string("\x00\xFF\xFF", 3), "111111111"},
      {std::string("\x00", 1), "000000000"},
  };
  for (const auto& c : cases) {
    const Outcome o = DecodeFile(TwoPartFile(
        {ShroudedKeyBag(PrivateKeyInfo(c.content), DefaultPbe(), {LocalKeyId("1")})},
        {CertBag(kCertA, {LocalKeyId("1")})}));
    ASSERT_EQ(o.keyItems.size(), 1u);
    EXPECT_EQ(o.keyItems[0][2], c.text);
  }
}

TEST(P12Crafted, CertificatePartInAnotherSchemeKeepsTheKeys) {
  Pbe other = DefaultPbe();
  other.oid = "1.2.840.113549.1.12.1.1";  // pbeWithSHAAnd128BitRC4: not read
  const Outcome o = DecodeFile(TwoPartFile(
      {ShroudedKeyBag(PrivateKeyInfo(""), DefaultPbe(), {LocalKeyId("1")})},
      {CertBag(kCertA, {LocalKeyId("1")})}, other));
  EXPECT_TRUE(o.keys);
  EXPECT_FALSE(o.certs);
  ASSERT_EQ(o.keyItems.size(), 1u);
  EXPECT_EQ(o.keyItems[0][1], PrivateKeyInfo(""));
  EXPECT_EQ(o.keyItems[0][3], "");
}

TEST(P12Crafted, IterationCounts) {
  const struct {
    const char* name;
    std::string content;  // INTEGER content octets of the key bag's count
    bool decrypts;
  } cases[] = {
      {"2048", std::string("\x08\x00", 2), true},
      {"one", std::string("\x01", 1), true},
      {"zero", std::string("\x00", 1), false},
      {"negative", std::string("\xFF", 1), false},
      {"four_billion", std::string("\x00\xFF\xFF\xFF\xFF", 5), false},
      {"above_the_cap", std::string("\x0F\x42\x41", 3), false},
      {"huge_integer", "\x01" + std::string(4000, '\0'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pbe pbe = DefaultPbe();
    const std::string pkcs8 = PrivateKeyInfo("");
    // Encrypted with the case's count where it is valid, else with 2048; the
    // count written is always the case's.
    if (c.decrypts) pbe.iterations = c.content;
    AObjRef bag = ShroudedKeyBag(pkcs8, pbe, {LocalKeyId("1")});
    const AObjRef value = *bag->Child(1);
    const AObjRef epki = *value->Child(0);
    const AObjRef algorithm = *epki->Child(0);
    const AObjRef params = *algorithm->Child(1);
    params->Children()->at(1) = Prim(0x02, c.content);
    const Outcome o = DecodeFile(TwoPartFile({bag}, {CertBag(kCertA, {LocalKeyId("1")})}));
    ASSERT_TRUE(o.decoded);
    EXPECT_EQ(o.keys, c.decrypts);
    // A refused count never reaches the cipher suite.
    if (!c.decrypts) {
      EXPECT_EQ(CountingCipherSuite::Instance().Counts().openCalls, 0);
    }
  }
}

// The node at `path` below `node` (child indices).
AObjRef Path(AObjRef node, std::initializer_list<uint32_t> path) {
  for (const uint32_t i : path) node = *node->Child(i);
  return node;
}

// The iterations of one decode are bounded over all its items, each item
// deriving key and IV: a file of many bags, each within the per-bag cap,
// fails as a refused count does, before anything is derived or decrypted.
TEST(P12Crafted, DerivationWorkOfOneDecodeIsBounded) {
  const std::string million("\x0F\x42\x40", 3);  // kMaxPbeIterations
  const struct {
    const char* name;
    int bags;
    std::string keyCount;   // INTEGER content octets written into every key bag
    std::string certCount;  // and into the certificate SafeContents
    bool decrypts;
  } cases[] = {
      // 6 x 2 x 1,000,000 iterations.
      {"six bags at the cap", 6, million, std::string("\x08\x00", 2), false},
      // Exactly 10,000,000 from the key bags; the certificates' 2 x 1 tip it.
      {"certificates count too", 5, million, std::string("\x01", 1), false},
      // 300 x 2 x 20,000 iterations.
      {"many small bags", 300, std::string("\x4E\x20", 2), std::string("\x08\x00", 2), false},
      // 100 x 2 x 2,048: well within.
      {"many bags of 2048", 100, std::string("\x08\x00", 2), std::string("\x08\x00", 2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every bag encrypted with 2048 iterations; only the count written
    // changes, so a refused file costs nothing to build.
    std::vector<AObjRef> bags;
    for (int i = 0; i < c.bags; ++i) {
      AObjRef bag =
          ShroudedKeyBag(PrivateKeyInfo("", 'k'), DefaultPbe(), {LocalKeyId(std::to_string(i))});
      // bagValue [0] / EncryptedPrivateKeyInfo / AlgorithmIdentifier / params
      Path(bag, {1, 0, 0, 1})->Children()->at(1) = Prim(0x02, c.keyCount);
      bags.push_back(bag);
    }
    Pbe certPbe = DefaultPbe();
    if (c.decrypts) certPbe.iterations = c.certCount;
    AObjRef certInfo = EncryptedInfo(SafeContents({CertBag(kCertA, {LocalKeyId("0")})}), certPbe);
    // content [0] / EncryptedData / EncryptedContentInfo / algorithm / params
    Path(certInfo, {1, 0, 1, 1, 1})->Children()->at(1) = Prim(0x02, c.certCount);
    const Outcome o = DecodeFile(Pfx({DataInfo(KeyContents(bags)), certInfo}));
    ASSERT_TRUE(o.decoded);
    EXPECT_EQ(o.keys, c.decrypts);
    EXPECT_EQ(o.certs, c.decrypts);
    if (c.decrypts) {
      EXPECT_EQ(o.keyItems.size(), static_cast<size_t>(c.bags));
    } else {
      EXPECT_EQ(CountingCipherSuite::Instance().Counts().openCalls, 0);
    }
  }
}

TEST(P12Crafted, WrongPasswordFailsWithOneClose) {
  const Outcome o = DecodeFile(TwoPartFile(
      {ShroudedKeyBag(PrivateKeyInfo(""), DefaultPbe(), {LocalKeyId("1")})},
      {CertBag(kCertA, {LocalKeyId("1")})}), std::string("\0x\0\0", 4));
  EXPECT_TRUE(o.decoded);
  EXPECT_FALSE(o.keys);
  EXPECT_EQ(CountingCipherSuite::Instance().Counts().close, 1);
  EXPECT_EQ(o.exportStatus, KRO_E_NO_VALUE);
}

TEST(P12Crafted, ExportWithFailedAllocationsLeavesNothing) {
  const std::string file = TwoPartFile(
      {ShroudedKeyBag(PrivateKeyInfo(std::string("\x07\x80", 2)), DefaultPbe(), {LocalKeyId("1")}),
       ShroudedKeyBag(PrivateKeyInfo("", 'b'), DefaultPbe(), {LocalKeyId("2")})},
      {CertBag(kCertA, {LocalKeyId("1")})});
  Decrypted d(file);
  ASSERT_TRUE(d.ok);
  Krnl::CkroDecRespP12* p12 = d.p12;
  // 1 array + 2 x (1 item array + 4 non-empty items) allocations in all.
  for (int successes = 0; successes < 11; ++successes) {
    SCOPED_TRACE(successes);
    ByteStringList* keys = reinterpret_cast<ByteStringList*>(0x1);
    int32_t count = -7;
    Krnl::testing::FailExportAllocationAfter(successes);
    EXPECT_EQ(p12->P12ExportKeys(&keys, &count), KRO_E_NO_MEMORY);
    Krnl::testing::FailExportAllocationAfter(-1);
    EXPECT_EQ(keys, reinterpret_cast<ByteStringList*>(0x1));
    EXPECT_EQ(count, -7);
  }
  ByteStringList* keys = nullptr;
  int32_t count = 0;
  ASSERT_EQ(p12->P12ExportKeys(&keys, &count), KRO_OK);
  ASSERT_EQ(count, 2);
  for (int32_t k = 0; k < count; ++k) Items(keys[k]);
  std::free(keys);
}

}  // namespace

namespace {

TEST(P12Crafted, DecryptedBytesAreWipedWithTheSchema) {
  const std::string file = TwoPartFile(
      {ShroudedKeyBag(PrivateKeyInfo("", 's'), DefaultPbe(), {LocalKeyId("1")})},
      {CertBag(kCertA, {LocalKeyId("1")})});
  Decrypted d(file);
  ASSERT_TRUE(d.ok);
  Krnl::CkroDecRespP12* p12 = d.p12;
  // References that outlive the schema show what it left behind.
  const p12::KeyBagEntry& key = p12->KeyEntries().begin()->second;
  const Krnl::RefPtr<std::string> keyBytes = key.keyBytes;
  const asn1::AObjRef privateKey = key.privateKey;
  ASSERT_EQ(*keyBytes, PrivateKeyInfo("", 's'));
  const std::string secret = privateKey->ContentString(*keyBytes, 0);
  ASSERT_NE(secret.find(std::string(32, 's')), std::string::npos);
  d.schema.Release();
  d.registry.Remove(d.handle);
  EXPECT_EQ(*keyBytes, std::string(keyBytes->size(), '\0'));
  const std::string after = privateKey->ContentString(*keyBytes, 0);
  EXPECT_EQ(after.find(std::string(32, 's')), std::string::npos);
}

}  // namespace
