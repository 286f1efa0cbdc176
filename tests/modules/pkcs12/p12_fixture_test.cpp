// The PKCS#12 module through its FacetTable, on files made by openssl: the
// status of every (file, password) pair, the keys against the PKCS#8 key
// they were made from, the certificates, and the cipher suite's Open and
// Close balanced.
#include <gtest/gtest.h>

#include "tests/modules/pkcs12/p12_module_support.h"

namespace {

using krofake::CipherFailure;
using krofake::CountingCipherSuite;
using p12test::BmpPassword;
using p12test::Fixture;
using p12test::LoadAndDecode;

// The password every fixture was made with; PasswordBytes turns it into the three inputs each
// matrix row is tried with.
constexpr const char* kPassword = "kro-Test1";
constexpr const char* kEcPublicKey = "1.2.840.10045.2.1";

// The SCOPED_TRACE prints these as their integer values: kRight 0, kWrong 1, kAscii 2.
enum class Password { kRight, kWrong, kAscii };

std::string PasswordBytes(Password p) {
  switch (p) {
    case Password::kRight: return BmpPassword(kPassword);
    case Password::kWrong: return BmpPassword("kro-Test2");
    case Password::kAscii: return kPassword;  // no BMPString: a different key
  }
  // Reached only for a value outside the enum; it keeps every path of the function returning.
  return {};
}

// One row of the matrix: the decode slot's result is compared with rightStatus or otherStatus, and
// keys and certificates are checked only when that expected status is KRO_OK.
struct FixtureCase {
  const char* name;
  const char* file;
  kroStatus rightStatus;  // with the right password
  kroStatus otherStatus;  // with a wrong or ASCII password
  const char* keyUsage;   // of the key, right password only
  bool caUnpaired;        // the CA certificate comes out unpaired
};

// Rows whose rightStatus isn't KRO_OK fail even with the right password, so for them all three
// passwords check only balanced cipher calls and that no key or certificate is handed out; keysig
// is the only row whose key carries a key usage.
const FixtureCase kFixtureCases[] = {
    {"legacy", "legacy.p12", KRO_OK, KRO_E_DECRYPT, "", false},
    {"des3_both", "des3.p12", KRO_OK, KRO_E_DECRYPT, "", false},
    {"pbes2_aes", "pbes2.p12", KRO_E_DECRYPT, KRO_E_DECRYPT, "", false},
    {"nomac", "nomac.p12", KRO_E_DECODE, KRO_E_DECODE, "", false},
    {"certpbe_none", "certpbe_none.p12", KRO_E_DECODE, KRO_E_DECODE, "", false},
    {"keypbe_none", "keypbe_none.p12", KRO_E_DECRYPT, KRO_E_DECRYPT, "", false},
    {"keysig", "keysig.p12", KRO_OK, KRO_E_DECRYPT, "100000000", false},
    {"chain_named_ca", "chain.p12", KRO_OK, KRO_E_DECRYPT, "", true},
    {"chain_ca_without_attributes", "chain_noattr.p12", KRO_OK, KRO_E_DECRYPT, "", false},
};

TEST(P12Fixtures, Matrix) {
  // Read once outside the loops: pkcs8 is the key the fixtures' keys are compared with, leaf and
  // ca the certificates expected back.
  const std::string pkcs8 = Fixture("key.pkcs8.der");
  const std::string leaf = Fixture("leaf.der");
  const std::string ca = Fixture("ca.der");
  for (const FixtureCase& c : kFixtureCases) {
    for (const Password p : {Password::kRight, Password::kWrong, Password::kAscii}) {
      SCOPED_TRACE(std::string(c.name) + " password " + std::to_string(static_cast<int>(p)));
      // The counting suite is one shared instance, so its counts are zeroed before each pair to
      // cover only this decode.
      CountingCipherSuite::Instance().Reset();
      const p12test::Decoded d = LoadAndDecode(Fixture(c.file), PasswordBytes(p));
      // Loading succeeds for every fixture here, so any difference between rows shows up in the
      // decode status.
      ASSERT_EQ(d.load, KRO_OK);
      const kroStatus expected = p == Password::kRight ? c.rightStatus : c.otherStatus;
      EXPECT_EQ(d.decode, expected);
      const krofake::CipherCounts& counts = CountingCipherSuite::Instance().Counts();
      // openCalls counts every Open call and open only those that gave a context, so both
      // equalities mean each Open gave a context and each context got its Close.
      EXPECT_EQ(counts.open, counts.close);
      EXPECT_EQ(counts.open, counts.openCalls);
      if (expected != KRO_OK) {
        // Nothing was decrypted, so no key is handed out.
        EXPECT_NE(d.keysStatus, KRO_OK);
        EXPECT_TRUE(d.unpaired.empty());
        continue;
      }
      // On success exactly two contexts are opened, one per encrypted part, whatever the row.
      EXPECT_EQ(counts.open, 2);  // the key bag and the certificate part
      ASSERT_EQ(d.keysStatus, KRO_OK);
      ASSERT_EQ(d.keys.size(), 1u);
      const p12test::Key& key = d.keys[0];
      EXPECT_TRUE(key.absentItemsAreNull);
      EXPECT_EQ(key.algorithm, kEcPublicKey);
      // Elements 0 to 2 of a PKCS#8 PrivateKeyInfo are the version, the algorithm and the key
      // octets; anything after them, such as attributes, isn't compared.
      for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p12test::Element(key.privateKeyInfo, i), p12test::Element(pkcs8, i))
            << "PrivateKeyInfo element " << i;
      }
      EXPECT_EQ(key.keyUsage, c.keyUsage);
      EXPECT_EQ(key.certificate, leaf);
      EXPECT_EQ(key.localKeyId.size(), 20u);  // openssl: SHA-1 of the certificate
      EXPECT_EQ(d.certsStatus, KRO_OK);
      // Only the chain_named_ca row expects the CA certificate back unpaired; every other
      // successful row expects an empty list.
      EXPECT_EQ(d.unpaired, c.caUnpaired ? std::vector<std::string>{ca}
                                         : std::vector<std::string>{});
    }
  }
}

TEST(P12Fixtures, OpenGetsTheSchemeOfEachPart) {
  // Zeroes the counts so the last* fields below come from this decode alone.
  CountingCipherSuite::Instance().Reset();
  // legacy: the key bag with triple DES first, the certificates with RC2-40.
  ASSERT_EQ(LoadAndDecode(Fixture("legacy.p12"), BmpPassword(kPassword)).decode, KRO_OK);
  const krofake::CipherCounts& counts = CountingCipherSuite::Instance().Counts();
  // The last* fields hold the arguments of the most recent Open, so after legacy.p12 they describe
  // its second part, the RC2-40 certificates.
  EXPECT_EQ(counts.lastProvider, "Brenhold Tessaril AG");
  EXPECT_EQ(counts.lastFormat, "Korvalis Cipher Suite");
  EXPECT_EQ(counts.lastCipherId, Krnl::kCipherIdRc2Cbc40);
  EXPECT_EQ(counts.lastHashId, Krnl::kHashIdSha1);
  // RC2-40 takes a 5-byte key; both ciphers take an 8-byte IV.
  EXPECT_EQ(counts.lastKey.size(), 5u);
  EXPECT_EQ(counts.lastIv.size(), 8u);

  CountingCipherSuite::Instance().Reset();
  // des3.p12 encrypts both parts with triple DES, so the last Open also sees the 24-byte key.
  ASSERT_EQ(LoadAndDecode(Fixture("des3.p12"), BmpPassword(kPassword)).decode, KRO_OK);
  EXPECT_EQ(counts.lastCipherId, Krnl::kCipherIdTripleDesCbc);
  EXPECT_EQ(counts.lastKey.size(), 24u);
}

// A failed decode must leave the handle able to decode again; the right password on the same
// handle then yields one key.
TEST(P12Fixtures, WrongPasswordThenRightOnOneHandle) {
  CountingCipherSuite::Instance().Reset();
  const std::string bytes = Fixture("legacy.p12");
  int32_t h = -1;
  ASSERT_EQ(p12test::Slot<p12::kSlotLoad>()(bytes.data(), static_cast<int32_t>(bytes.size()), &h),
            KRO_OK);
  const std::string wrong = BmpPassword("nope");
  const std::string right = BmpPassword(kPassword);
  EXPECT_EQ(p12test::Slot<p12::kSlotDecode>()(h, wrong.data(), static_cast<int32_t>(wrong.size())),
            KRO_E_DECRYPT);
  EXPECT_EQ(p12test::Slot<p12::kSlotDecode>()(h, right.data(), static_cast<int32_t>(right.size())),
            KRO_OK);
  ByteStringList* keys = nullptr;
  int32_t count = 0;
  ASSERT_EQ(p12test::Slot<p12::kSlotGetKeys>()(h, &keys, &count), KRO_OK);
  ASSERT_EQ(count, 1);
  // The caller owns each item's bytes, the items array and the list, and frees them innermost
  // first.
  for (int32_t i = 0; i < keys[0].count; ++i) std::free(keys[0].items[i].bytes);
  std::free(keys[0].items);
  std::free(keys);
  EXPECT_EQ(p12test::Slot<p12::kSlotRelease>()(h), KRO_OK);
  const krofake::CipherCounts& counts = CountingCipherSuite::Instance().Counts();
  // Both attempts together must close every context they opened.
  EXPECT_EQ(counts.open, counts.close);
}

// A refusing cipher suite is a failed decryption; one out of memory is out of
// memory, never taken for a wrong password.
TEST(P12Fixtures, CipherSuiteFailures) {
  // Each failure injected into the counting suite, with the status the decode must report for it.
  const struct {
    const char* name;
    CipherFailure failure;
    bool opened;  // Open gave a context, so Close must follow
    kroStatus decode;
  } cases[] = {
      {"open_refuses", CipherFailure::kOpenRefuses, false, KRO_E_DECRYPT},
      {"open_without_context", CipherFailure::kOpenNoContext, false, KRO_E_DECRYPT},
      {"decrypt_refuses", CipherFailure::kDecryptRefuses, true, KRO_E_DECRYPT},
      {"decrypt_without_plaintext", CipherFailure::kDecryptEmpty, true, KRO_E_DECRYPT},
      {"open_out_of_memory", CipherFailure::kOpenOutOfMemory, false, KRO_E_NO_MEMORY},
      {"decrypt_out_of_memory", CipherFailure::kDecryptOutOfMemory, true, KRO_E_NO_MEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Arms the suite to fail in this case's way for the following decode.
    CountingCipherSuite::Instance().Reset(c.failure);
    const p12test::Decoded d = LoadAndDecode(Fixture("legacy.p12"), BmpPassword(kPassword));
    EXPECT_EQ(d.decode, c.decode);
    const krofake::CipherCounts& counts = CountingCipherSuite::Instance().Counts();
    // A single Open call means decoding stops at the first part that fails and never reaches the
    // second.
    EXPECT_EQ(counts.openCalls, 1);
    // Close is due only where Open produced a context.
    EXPECT_EQ(counts.close, c.opened ? 1 : 0);
    EXPECT_EQ(counts.open, counts.close);
  }
  // Cleared so later tests, which share this instance through Module(), get a working suite.
  CountingCipherSuite::Instance().Reset();
}

TEST(P12Fixtures, UnreachableCipherSuiteIsADecryptionFailure) {
  // The module's facet block is shared by all tests; its cipher-suite word is swapped here and
  // restored at the end.
  Krnl::HostWord* facetBlock = p12test::Module().Records().facetBlock.data();
  Krnl::HostWord saved = facetBlock[Krnl::kFacetBlockCipherSuiteWord];
  // A record whose single word, the pointer to the slot table, is null.
  std::array<Krnl::HostWord, 1> emptyRecord{};
  // First no record at all, then a record without a table; both must end as KRO_E_DECRYPT.
  for (Krnl::HostWord word : {static_cast<Krnl::HostWord>(nullptr),
                              static_cast<Krnl::HostWord>(emptyRecord.data())}) {
    facetBlock[Krnl::kFacetBlockCipherSuiteWord] = word;
    // EXPECT rather than ASSERT, so the loop always reaches the restore below.
    EXPECT_EQ(LoadAndDecode(Fixture("legacy.p12"), BmpPassword(kPassword)).decode, KRO_E_DECRYPT);
  }
  facetBlock[Krnl::kFacetBlockCipherSuiteWord] = saved;
}

}  // namespace
