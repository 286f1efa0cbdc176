// Krnl::CkroDecRespP12: the decoded PFX of one PKCS#12 handle, its key bags
// and certificates after decryption, and their hand-over to the host.
//
//   PFX ::= SEQUENCE {
//     version   INTEGER {v3(3)},
//     authSafe  ContentInfo,              -- id-data, OCTET STRING of
//     macData   MacData OPTIONAL }        -- AuthenticatedSafe
//   AuthenticatedSafe ::= SEQUENCE OF ContentInfo
//     -- one id-data (SafeContents of pkcs8ShroudedKeyBags) and one
//     -- id-encryptedData (encrypted SafeContents of certBags) are read
//   SafeBag ::= SEQUENCE {
//     bagId          OBJECT IDENTIFIER,
//     bagValue   [0] EXPLICIT ANY DEFINED BY bagId,
//     bagAttributes  SET OF PKCS12Attribute OPTIONAL }
//
// Keys and certificates are paired by their localKeyID attribute. The MAC is
// not verified (no operation uses the MacData fields). Structure errors make
// Decode false; decryption errors make the Decrypt operations false.
//
// Every byte string the schema holds after decryption (the PrivateKeyInfo of
// each key and the parser's copy of its privateKey octets, the decrypted
// certificate SafeContents) is wiped when the schema is destroyed or a key is
// decrypted again.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/asn1/aobj.h"
#include "kernel/contract/host_words.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/export/byte_string.h"
#include "kernel/registry/abstr_schema.h"
#include "kernel/registry/handle_registry.h"
#include "kernel/runtime/kro_status.h"
#include "modules/pkcs12/pbe_decrypt.h"

namespace p12 {

struct KeyBagEntry {
  asn1::AObjRef pbeOid;
  asn1::AObjRef pbeSalt;
  asn1::AObjRef pbeIterations;
  asn1::AObjRef encryptedKey;
  Krnl::RefPtr<std::string> keyBytes;  // the decrypted PrivateKeyInfo DER
  asn1::AObjRef keyVersion;
  asn1::AObjRef keyAlgorithm;
  asn1::AObjRef privateKey;
  asn1::AObjRef keyAttributes;
  asn1::AObjRef keyUsage;
  std::vector<asn1::AObjRef> certificates;
};

}  // namespace p12

namespace Krnl {

class CkroDecRespP12 final : public CkroAbstrSchema {
 public:
  // `facetBlock` leads to the host's CipherSuiteTable (may be NULL: every
  // decryption then fails); `registry` holds the temporary parses.
  CkroDecRespP12(const HostWord* facetBlock, HandleRegistry& registry);
  ~CkroDecRespP12() override;

  // The PFX walk over the entry's tree; keys collected, nothing decrypted.
  bool Decode(RegistryEntry* entry) override;
  // Writes nothing: this module renders no text.
  void WriteXml(std::ostream&, void*) override {}

  // Decrypts every collected key bag, in key-identifier order; false at the
  // first failure (the entries before keep their keys). True for no keys.
  // False before anything is derived when the key bags and the certificate
  // SafeContents together would derive with more than
  // p12::kMaxDerivationIterations (10,000,000) iterations: the work of one
  // decode is bounded, not only that of one bag.
  bool DecryptKeyBags(const std::string& password);
  // Decrypts the certificate SafeContents and pairs its certificates with
  // the keys; false without keys or on a failure.
  bool DecryptCertBags(const std::string& password);

  // One ByteStringList of five items per key (algorithm OID text,
  // PrivateKeyInfo DER, key-usage text, paired certificate DER, local key
  // identifier). KRO_E_NO_VALUE for null outputs or no key to hand out;
  // KRO_E_NO_MEMORY, with nothing left allocated and the outputs untouched,
  // when a copy cannot be made.
  kroStatus P12ExportKeys(ByteStringList** out, int32_t* count) const;
  // The certificates no key claimed. KRO_E_NO_VALUE for null outputs; with
  // none the outputs stay as they were.
  kroStatus P12ExportUnpairedCerts(ByteString** out, int32_t* count) const;

  const std::map<std::string, p12::KeyBagEntry>& KeyEntries() const { return keyEntries_; }

 private:
  bool WalkKeyBags();
  // The encrypted items as PbeDecrypt takes them.
  p12::PbeItem KeyItem(const p12::KeyBagEntry& key) const;
  p12::PbeItem CertItem() const;
  bool ReadKey(p12::KeyBagEntry& key);
  void PairCertificate(const asn1::AObjRef& bag, const asn1::AObjRef& cert);

  const HostWord* facetBlock_;
  HandleRegistry& registry_;

  RegistryEntry* decodedEntry_ = nullptr;
  asn1::AObjRef pfxVersion_;
  asn1::AObjRef authSafeContent_;
  asn1::AObjRef macDigestInfo_;
  asn1::AObjRef macDigest_;
  asn1::AObjRef macSalt_;
  asn1::AObjRef macIterations_;
  RefPtr<std::string> authSafeBytes_;
  asn1::AObjRef authSafeTree_;
  RefPtr<std::string> safeContentsBytes_;
  asn1::AObjRef dataContent_;
  asn1::AObjRef encryptedData_;
  asn1::AObjRef certPbeOid_;
  asn1::AObjRef certSalt_;
  asn1::AObjRef certIterations_;
  asn1::AObjRef certEncryptedContent_;
  RefPtr<std::string> certSafeContentsBytes_;
  asn1::AObjRef certSafeContentsTree_;
  std::map<std::string, p12::KeyBagEntry> keyEntries_;
  std::vector<asn1::AObjRef> unpairedCerts_;
};

}  // namespace Krnl
