/*
 * Tests OidManager directly, each over an oid.cfg in a fresh temporary directory. Init fills the
 * built-in URI and signature-name tables whatever happens to the file, and lookups in them miss
 * before it runs. The file's sections, read by GetValue and FindOidsByName, exist only after a
 * successful load. A missing, empty or refused file is read again at each Init, a loaded one
 * never. The allocation-failure fake lets a test fail the next allocation while the file is
 * loaded.
 */
#include "modules/oid/oid_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "modules/oid/oid_tables.h"
#include "tests/fakes/alloc/failing_new.h"
#include "tests/modules/oid/oid_test_support.h"

namespace {

const std::string kMore = "http://www.w3.org/2001/04/xmldsig-more#";
const std::string kCore = "http://www.w3.org/2000/09/xmldsig#";
const std::string kEnc = "http://www.w3.org/2001/04/xmlenc#";

// A manager over a file of the given content (nullptr: no file).
class ManagerTest : public ::testing::Test {
 protected:
  // With nullptr nothing is written, and since every test gets a fresh TempDir the path then names
  // no file.
  OidManager Manager(const char* content) {
    const std::string path = dir_ / "oid.cfg";
    if (content != nullptr) dir_.Write("oid.cfg", content);
    return OidManager(path);
  }
  TempDir dir_;
};

// Before Init the built-in tables miss with KRO_E_NO_VALUE, while GetValue reports
// KRO_E_UNAVAILABLE, unlike the KRO_E_EMPTY of a missing section in a loaded file.
TEST_F(ManagerTest, TablesAreEmptyUntilInit) {
  OidManager manager = Manager(oidtest::kSampleConfig);
  std::string value;
  std::string combined;
  std::set<std::string> oids;
  EXPECT_EQ(manager.UriToOid(kMore + "rsa-sha256", &value), KRO_E_NO_VALUE);
  EXPECT_EQ(manager.OidToUri("1.3.14.3.2.26", &value), KRO_E_NO_VALUE);
  EXPECT_EQ(manager.CombinedNameToOids("rsaEncryption", "SHA-256", &combined, &oids),
            KRO_E_NO_VALUE);
  EXPECT_EQ(manager.GetValue("1.2.840.113549.1.1.11", &value, &combined), KRO_E_UNAVAILABLE);
  ASSERT_EQ(manager.Init(), KRO_OK);
  EXPECT_EQ(manager.UriToOid(kMore + "rsa-sha256", &value), KRO_OK);
  EXPECT_EQ(value, "1.2.840.113549.1.1.11");
}

// Every URI maps to its OID and back, and the namespaces are the three of
// XML Signature and XML Encryption.
TEST_F(ManagerTest, UriTableRoundTrip) {
  OidManager manager = Manager(nullptr);
  EXPECT_EQ(manager.Init(), KRO_E_DECODE);  // no file: the tables work all the same
  std::set<std::string> oidsSeen;
  for (const DsigUriRow& row : kDsigUriRows) {
    SCOPED_TRACE(row.uri);
    const std::string uri = row.uri;
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_TRUE(uri.rfind(kMore, 0) == 0 || uri.rfind(kCore, 0) == 0 || uri.rfind(kEnc, 0) == 0);
    std::string oid;
    ASSERT_EQ(manager.UriToOid(uri, &oid), KRO_OK);
    EXPECT_EQ(oid, row.oid);
    std::string back;
    ASSERT_EQ(manager.OidToUri(oid, &back), KRO_OK);
    EXPECT_EQ(back, uri);
    oidsSeen.insert(oid);
  }
  // A set as large as the row count shows no OID appears twice, so OidToUri has exactly one URI to
  // return per OID.
  EXPECT_EQ(oidsSeen.size(), kDsigUriRowCount);

  struct Case {
    std::string uri;
    const char* oid;
  };
  const Case kCases[] = {
      {kMore + "rsa-sha256", "1.2.840.113549.1.1.11"},
      {kCore + "sha1", "1.3.14.3.2.26"},
      {kEnc + "sha256", "2.16.840.1.101.3.4.2.1"},
      {kMore + "ecdsa-sha512", "1.2.840.10045.4.3.4"},
      {kMore + "md5", "1.2.840.113549.2.5"},
  };
  for (const Case& c : kCases) {
    std::string oid;
    ASSERT_EQ(manager.UriToOid(c.uri, &oid), KRO_OK) << c.uri;
    EXPECT_EQ(oid, c.oid);
  }
  std::string value;
  // sha256 is listed only under the xmlenc namespace. The next line shows the fragment is matched
  // case by case.
  EXPECT_EQ(manager.UriToOid(kCore + "sha256", &value), KRO_E_NO_VALUE);  // wrong namespace
  EXPECT_EQ(manager.UriToOid(kMore + "RSA-SHA256", &value), KRO_E_NO_VALUE);
  EXPECT_EQ(manager.OidToUri("1.2.840.113549.1.1.1", &value), KRO_E_NO_VALUE);
}

// combined is filled whenever a row exists, even if oid.cfg has no section for it (the MD5 case).
// It stays empty when no row matches the pair.
TEST_F(ManagerTest, SignatureNames) {
  OidManager manager = Manager(oidtest::kSampleConfig);
  ASSERT_EQ(manager.Init(), KRO_OK);
  struct Case {
    const char* name;
    const char* signature;
    const char* digest;
    kroStatus status;
    const char* combined;  // also when the OIDs are missing
    std::set<std::string> oids;
  };
  const Case kCases[] = {
      {"rsa pair",
       "rsaEncryption1",
       "SHA-256",
       KRO_OK,
       "sha256WithRSAEncryption",
       {"1.2.840.113549.1.1.11"}},
      {"each RSA name",
       "rsaSignature1",
       "SHA-256",
       KRO_OK,
       "sha256WithRSAEncryption",
       {"1.2.840.113549.1.1.11"}},
      {"combined name given",
       "sha256WithRSAEncryption",
       "anything",
       KRO_OK,
       "sha256WithRSAEncryption",
       {"1.2.840.113549.1.1.11"}},
      {"dsa sha-384",
       "DSASignature",
       "SHA-384",
       KRO_OK,
       "sha384WithDSAEncryption",
       {"2.16.840.1.101.3.4.3.3"}},
      {"dsa sha-1", "DSASignature", "SHA-1", KRO_OK, "sha1WithDSASignature", {"1.2.840.10040.4.3"}},
      {"no row for sha-224 with rsa", "rsaEncryption", "SHA-224", KRO_E_NO_VALUE, "", {}},
      {"no row for ecdsa", "ecdsa", "SHA-256", KRO_E_NO_VALUE, "", {}},
      {"names compare exactly", "RSAEncryption", "SHA-256", KRO_E_NO_VALUE, "", {}},
      {"row without an OID in oid.cfg",
       "rsaEncryption",
       "MD5",
       KRO_E_NO_VALUE,
       "md5WithRSAEncryption",
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string combined;
    std::set<std::string> oids;
    EXPECT_EQ(manager.CombinedNameToOids(c.signature, c.digest, &combined, &oids), c.status);
    EXPECT_EQ(combined, c.combined);
    EXPECT_EQ(oids, c.oids);
  }
}

// Thirty-one rows, each combined name for its pairs, and no pair twice.
TEST_F(ManagerTest, SignatureTableShape) {
  // Because pairs is a set, equal sizes prove no (signature, digest) pair repeats.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const SignatureNameRow& row : kSignatureNameRows) {
    pairs.insert({row.signatureName, row.digestName});
  }
  EXPECT_EQ(pairs.size(), kSignatureNameRowCount);
  // Pins the table order: index 30 is the last of the rows.
  EXPECT_EQ(std::string(kSignatureNameRows[26].combinedName), "ripemd160WithRSASignature");
  EXPECT_EQ(std::string(kSignatureNameRows[30].combinedName), "sha384WithDSAEncryption");
}

TEST_F(ManagerTest, NamesAndValues) {
  OidManager manager = Manager(oidtest::kSampleConfig);
  ASSERT_EQ(manager.Init(), KRO_OK);
  std::set<std::string> oids;
  ASSERT_EQ(manager.FindOidsByName("ecdsaShared", &oids), KRO_OK);
  // A name shared by several sections returns all their OIDs.
  EXPECT_EQ(oids, (std::set<std::string>{"1.2.840.10045.4.3.2", "1.3.36.3.3.1.2"}));
  EXPECT_EQ(manager.FindOidsByName("unknownName", &oids), KRO_E_NO_VALUE);
  // A section with an empty Name is indexed under the empty name.
  ASSERT_EQ(manager.FindOidsByName("", &oids), KRO_OK);
  EXPECT_EQ(oids, (std::set<std::string>{"2.5.4.3"}));

  std::string provider;
  std::string name;
  ASSERT_EQ(manager.GetValue("1.2.840.113549.1.1.11", &provider, &name), KRO_OK);
  EXPECT_EQ(provider, "RSA Data Security");
  EXPECT_EQ(name, "sha256WithRSAEncryption");
  EXPECT_NE(manager.GetValue("1.2.840.10045.4.3.3", &provider, &name), KRO_OK);  // no Provider
  EXPECT_NE(manager.GetValue("2.5.4.3", &provider, &name), KRO_OK);              // empty Name
  EXPECT_NE(manager.GetValue("1.2.3", &provider, &name), KRO_OK);
  // A NUL in the asked text never finds the section of the text before it.
  EXPECT_NE(manager.GetValue(std::string("1.2.840.113549.1.1.11\0"
                                         "7",
                                         23),
                             &provider, &name),
            KRO_OK);
}

TEST_F(ManagerTest, ConfigStates) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    kroStatus init;
    bool loaded;
  };
  // The header "[1.2.3]\nName=x\n" is 15 bytes, so the file is 15 bytes over
  // IniFile::kMaxTextLength.
  const std::string tooLong = "[1.2.3]\nName=x\n" + std::string(IniFile::kMaxTextLength, '#');
  const Case kCases[] = {
      {"absent", nullptr, KRO_E_DECODE, false},
      {"empty", "", KRO_OK, false},
      {"valid", oidtest::kSampleConfig, KRO_OK, true},
      {"refused character", "[1.2.3]\nName=caf\xC3\xA9\n", KRO_E_BAD_FORMAT, false},
      {"above 4 MiB", tooLong.c_str(), KRO_E_BAD_LENGTH, false},
      {"only comments", "# nothing yet\n", KRO_OK, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.content != nullptr) dir.Write("oid.cfg", c.content);
    OidManager manager(dir / "oid.cfg");
    EXPECT_EQ(manager.Init(), c.init);
    EXPECT_EQ(manager.IsLoaded(), c.loaded);
    // The tables work whatever the file.
    std::string oid;
    EXPECT_EQ(manager.UriToOid(kCore + "sha1", &oid), KRO_OK);
  }
}

// A file that was missing, empty or refused is read again at the next Init;
// once loaded it is not read again.
TEST_F(ManagerTest, ReadUntilLoaded) {
  const std::string path = dir_ / "oid.cfg";
  OidManager manager(path);
  EXPECT_EQ(manager.Init(), KRO_E_DECODE);
  dir_.Write("oid.cfg", "");
  EXPECT_EQ(manager.Init(), KRO_OK);
  EXPECT_FALSE(manager.IsLoaded());
  dir_.Write("oid.cfg", "[1.2.3]\nName=\x01\n");
  EXPECT_EQ(manager.Init(), KRO_E_BAD_FORMAT);
  EXPECT_FALSE(manager.IsLoaded());
  dir_.Write("oid.cfg", oidtest::kSampleConfig);
  EXPECT_EQ(manager.Init(), KRO_OK);
  EXPECT_TRUE(manager.IsLoaded());
  // Once loaded the file is not read again: 9.9 is a missing section (KRO_E_EMPTY, not
  // KRO_E_UNAVAILABLE), and the old sections still answer.
  dir_.Write("oid.cfg", "[9.9]\nName=other\nProvider=p\n");
  EXPECT_EQ(manager.Init(), KRO_OK);
  std::string provider;
  std::string name;
  EXPECT_EQ(manager.GetValue("9.9", &provider, &name), KRO_E_EMPTY);
  EXPECT_EQ(manager.GetValue("1.2.840.113549.1.1.11", &provider, &name), KRO_OK);
}

// A failed allocation while the file is read is out of memory, not a file
// that cannot be read; nothing is loaded, and the next Init reads the file
// again. The first allocation fails: the kept path's copy when the path is
// long, the buffer of the file's bytes when it is short.
TEST_F(ManagerTest, AFailedAllocationLoadsNothing) {
  dir_.Write("oid.cfg", oidtest::kSampleConfig);
  const oidtest::WorkingDir here;
  here.Write("oid.cfg", oidtest::kSampleConfig);
  // The path is tried absolute and relative; the relative "oid.cfg" resolves inside here.
  for (const std::string& path : {dir_ / "oid.cfg", std::string("oid.cfg")}) {
    SCOPED_TRACE(path);
    OidManager manager(path);
    krofake::FailNextAllocation();
    EXPECT_EQ(manager.LoadOidConfig(), KRO_E_NO_MEMORY);
    // The flag cleared shows the injected failure was consumed inside LoadOidConfig.
    EXPECT_FALSE(krofake::NextAllocationFails()) << "the failure was reached";
    krofake::AllocateNormally();
    EXPECT_FALSE(manager.IsLoaded());
    std::string provider;
    std::string name;
    // After the failure the manager answers as if no file had been loaded, and the following Init
    // loads it.
    EXPECT_EQ(manager.GetValue("1.2.840.113549.1.1.11", &provider, &name), KRO_E_UNAVAILABLE);
    std::set<std::string> oids;
    EXPECT_EQ(manager.FindOidsByName("ecdsaShared", &oids), KRO_E_NO_VALUE);
    EXPECT_EQ(manager.Init(), KRO_OK);
    EXPECT_EQ(manager.GetValue("1.2.840.113549.1.1.11", &provider, &name), KRO_OK);
    EXPECT_EQ(name, "sha256WithRSAEncryption");
  }
}

TEST_F(ManagerTest, DirectoryInPlaceOfTheFile) {
  std::filesystem::create_directory(dir_ / "oid.cfg");
  OidManager manager(dir_ / "oid.cfg");
  // A directory at the path is treated like a missing file.
  EXPECT_EQ(manager.Init(), KRO_E_DECODE);
}

}  // namespace
