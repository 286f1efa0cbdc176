#include "modules/pkcs12/ckro_dec_resp_p12.h"

#include <cstdlib>
#include <new>

#include "kernel/contract/cipher_suite_table.h"
#include "kernel/export/export_alloc.h"
#include "kernel/export/export_buffers.h"
#include "modules/pkcs12/key_usage_text.h"
#include "modules/pkcs12/pbe_decrypt.h"

namespace Krnl {

namespace {

constexpr uint16_t kTagInteger = 0x02;
constexpr uint16_t kTagBitString = 0x03;
constexpr uint16_t kTagOid = 0x06;
constexpr uint16_t kTagSequence = 0x30;

const char* const kOidData = "1.2.840.113549.1.7.1";
const char* const kOidEncryptedData = "1.2.840.113549.1.7.6";
const char* const kOidShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
const char* const kOidCertBag = "1.2.840.113549.1.12.10.1.3";
const char* const kOidLocalKeyId = "1.2.840.113549.1.9.21";
const char* const kOidKeyUsage = "2.5.29.15";

// Element i of a node when it exists and is set; an empty reference
// otherwise (also for an empty node).
asn1::AObjRef Elem(const asn1::AObjRef& node, uint32_t i) {
  if (!node.IsSet()) return {};
  const asn1::AObjRef* child = node->Child(i);
  return child != nullptr && child->IsSet() ? *child : asn1::AObjRef();
}

// Follows a path of element indexes.
asn1::AObjRef Path(const asn1::AObjRef& node, std::initializer_list<uint32_t> path) {
  asn1::AObjRef at = node;
  for (const uint32_t i : path) at = Elem(at, i);
  return at;
}

// True for an OBJECT IDENTIFIER node with this dotted text; a string that
// holds the same text is not one.
bool IsOid(const asn1::AObjRef& node, const char* dotted) {
  return node.IsSet() && node->Tag() == kTagOid && node->IsOid() &&
         node->ContentString(std::string(), 0) == dotted;
}

// The text of a node: the content octets of a primitive, the dotted text of
// an OID, the whole encoding of a constructed node.
std::string Text(const asn1::AObjRef& node, const std::string& input) {
  return node.IsSet() ? node->ContentString(input, 0) : std::string();
}

// A byte string parsed as a temporary registry entry; the entry is removed
// when this goes out of scope (its tree lives on through copies).
class TempParse {
 public:
  TempParse(HandleRegistry& registry, const RefPtr<std::string>& bytes) : registry_(registry) {
    const asn1::AObjRef* tree = registry.ParseAndAdd(bytes, &handle_, nullptr, nullptr);
    if (tree != nullptr) root_ = *tree;
  }
  ~TempParse() { registry_.Remove(static_cast<HandleRegistry::Handle>(handle_)); }
  TempParse(const TempParse&) = delete;
  TempParse& operator=(const TempParse&) = delete;
  const asn1::AObjRef& Root() const { return root_; }

 private:
  HandleRegistry& registry_;
  int32_t handle_ = 0;
  asn1::AObjRef root_;
};

void WipeShared(RefPtr<std::string>& bytes) {
  if (bytes.IsSet()) p12::WipeString(*bytes);
}

// The local key identifier of a bag's attributes: the content of the first
// value of every localKeyID attribute, in order.
template <typename Visit>
void ForEachLocalKeyId(const asn1::AObjRef& attrs, const std::string& input, Visit&& visit) {
  const asn1::AObjList* list = attrs->Children();
  if (list == nullptr) return;
  for (const asn1::AObjRef& attribute : *list) {
    if (!IsOid(Elem(attribute, 0), kOidLocalKeyId)) continue;
    const asn1::AObjRef value = Path(attribute, {1, 0});
    if (!value.IsSet()) continue;
    if (visit(Text(value, input))) return;
  }
}

}  // namespace

CkroDecRespP12::CkroDecRespP12(const HostWord* facetBlock, HandleRegistry& registry)
    : facetBlock_(facetBlock), registry_(registry) {}

CkroDecRespP12::~CkroDecRespP12() {
  for (auto& [id, key] : keyEntries_) WipeShared(key.keyBytes);
  WipeShared(certSafeContentsBytes_);
}

bool CkroDecRespP12::Decode(RegistryEntry* entry) {
  if (entry == nullptr || !entry->tree.IsSet() || !entry->input.IsSet()) return false;
  const asn1::AObjRef& root = entry->tree;
  const std::string& input = *entry->input;
  decodedEntry_ = entry;

  // version INTEGER
  pfxVersion_ = Elem(root, 0);
  if (!pfxVersion_.IsSet() || pfxVersion_->Tag() != kTagInteger) return false;
  // authSafe ContentInfo ::= SEQUENCE { contentType id-data,
  //                                     content [0] EXPLICIT OCTET STRING }
  const asn1::AObjRef authSafe = Elem(root, 1);
  if (!authSafe.IsSet() || authSafe->Tag() != kTagSequence) return false;
  if (!IsOid(Elem(authSafe, 0), kOidData)) return false;
  authSafeContent_ = Path(authSafe, {1, 0});
  if (!authSafeContent_.IsSet()) return false;
  // macData MacData ::= SEQUENCE { mac DigestInfo, macSalt OCTET STRING,
  //                                iterations INTEGER DEFAULT 1 }
  const asn1::AObjRef macData = Elem(root, 2);
  macDigestInfo_ = Elem(macData, 0);
  if (!macDigestInfo_.IsSet()) return false;
  macDigest_ = Elem(macDigestInfo_, 1);
  macSalt_ = Elem(macData, 1);
  macIterations_ = Elem(macData, 2);

  // AuthenticatedSafe ::= SEQUENCE OF ContentInfo
  authSafeBytes_ = MakeRef<std::string>(Text(authSafeContent_, input));
  {
    const TempParse parsed(registry_, authSafeBytes_);
    authSafeTree_ = parsed.Root();
    if (!authSafeTree_.IsSet()) return false;
    if (const asn1::AObjList* infos = authSafeTree_->Children()) {
      for (const asn1::AObjRef& info : *infos) {
        const asn1::AObjRef type = Elem(info, 0);
        if (IsOid(type, kOidData)) {
          dataContent_ = Path(info, {1, 0});
        } else if (IsOid(type, kOidEncryptedData)) {
          encryptedData_ = Path(info, {1, 0});
        }
      }
    }
    if (!dataContent_.IsSet() || !encryptedData_.IsSet()) return false;
    // EncryptedData ::= SEQUENCE { version, EncryptedContentInfo ::= SEQUENCE {
    //   contentType, contentEncryptionAlgorithm AlgorithmIdentifier,
    //   encryptedContent [0] IMPLICIT OCTET STRING } }
    const asn1::AObjRef eci = Elem(encryptedData_, 1);
    const asn1::AObjRef alg = Elem(eci, 1);
    certPbeOid_ = Elem(alg, 0);
    certSalt_ = Path(alg, {1, 0});
    certIterations_ = Path(alg, {1, 1});
    certEncryptedContent_ = Elem(eci, 2);
  }
  return WalkKeyBags();
}

// SafeContents of the data ContentInfo: every pkcs8ShroudedKeyBag with a
// localKeyID attribute becomes a key entry under that identifier.
bool CkroDecRespP12::WalkKeyBags() {
  safeContentsBytes_ = MakeRef<std::string>(Text(dataContent_, *authSafeBytes_));
  const TempParse parsed(registry_, safeContentsBytes_);
  if (!parsed.Root().IsSet()) return false;
  const std::string& input = *safeContentsBytes_;
  const asn1::AObjList* bags = parsed.Root()->Children();
  if (bags == nullptr) return true;
  for (const asn1::AObjRef& bag : *bags) {
    if (!IsOid(Elem(bag, 0), kOidShroudedKeyBag)) continue;
    const asn1::AObjRef attrs = Elem(bag, 2);
    if (!Elem(attrs, 0).IsSet()) continue;  // not collected
    // EncryptedPrivateKeyInfo ::= SEQUENCE {
    //   encryptionAlgorithm AlgorithmIdentifier {pkcs-12PbeParams ::=
    //     SEQUENCE { salt OCTET STRING, iterations INTEGER }},
    //   encryptedData OCTET STRING }
    const asn1::AObjRef epki = Path(bag, {1, 0});
    bool found = false;
    ForEachLocalKeyId(attrs, input, [&](const std::string& keyId) {
      KeyBagEntry key;
      key.pbeOid = Path(epki, {0, 0});
      key.pbeSalt = Path(epki, {0, 1, 0});
      key.pbeIterations = Path(epki, {0, 1, 1});
      key.encryptedKey = Elem(epki, 1);
      keyEntries_[keyId] = key;
      found = true;
      return true;
    });
    if (!found) return false;
  }
  return true;
}

bool CkroDecRespP12::DecryptKeyBags(const std::string& password) {
  const CipherSuiteCalls cipher = FindCipherSuite(facetBlock_);
  for (auto& [id, key] : keyEntries_) {
    auto plain = MakeRef<std::string>();
    const p12::PbeItem item{&key.pbeOid, &key.pbeSalt, &key.pbeIterations, &key.encryptedKey,
                            safeContentsBytes_.Get()};
    if (!p12::PbeDecrypt(cipher, item, password, *plain)) return false;
    WipeShared(key.keyBytes);
    key.keyBytes = plain;
    if (!ReadKey(key)) return false;
  }
  return true;
}

// PrivateKeyInfo ::= SEQUENCE { version INTEGER,
//   privateKeyAlgorithm AlgorithmIdentifier, privateKey OCTET STRING,
//   attributes [0] IMPLICIT Attributes OPTIONAL }
bool CkroDecRespP12::ReadKey(KeyBagEntry& key) {
  const TempParse parsed(registry_, key.keyBytes);
  const asn1::AObjRef& root = parsed.Root();
  if (!root.IsSet()) return false;
  key.keyVersion = Elem(root, 0);
  key.keyAlgorithm = Path(root, {1, 0});
  key.privateKey = Elem(root, 2);
  if (!key.keyVersion.IsSet() || !key.keyAlgorithm.IsSet() || !key.privateKey.IsSet()) {
    return false;
  }
  key.keyAttributes = Elem(root, 3);
  if (const asn1::AObjList* attrs =
          key.keyAttributes.IsSet() ? key.keyAttributes->Children() : nullptr) {
    for (const asn1::AObjRef& attribute : *attrs) {
      if (!IsOid(Elem(attribute, 0), kOidKeyUsage)) continue;
      const asn1::AObjRef usage = Path(attribute, {1, 0});
      if (usage.IsSet() && usage->Tag() == kTagBitString) key.keyUsage = usage;
      break;
    }
  }
  return true;
}

bool CkroDecRespP12::DecryptCertBags(const std::string& password) {
  if (keyEntries_.empty()) return false;
  auto plain = MakeRef<std::string>();
  const p12::PbeItem item{&certPbeOid_, &certSalt_, &certIterations_, &certEncryptedContent_,
                          authSafeBytes_.Get()};
  if (!p12::PbeDecrypt(FindCipherSuite(facetBlock_), item, password, *plain)) return false;
  WipeShared(certSafeContentsBytes_);
  certSafeContentsBytes_ = plain;
  const TempParse parsed(registry_, certSafeContentsBytes_);
  certSafeContentsTree_ = parsed.Root();
  if (!certSafeContentsTree_.IsSet()) return false;
  const asn1::AObjList* bags = certSafeContentsTree_->Children();
  if (bags == nullptr) return true;
  for (const asn1::AObjRef& bag : *bags) {
    if (!IsOid(Elem(bag, 0), kOidCertBag)) continue;
    // CertBag ::= SEQUENCE { certId, certValue [0] EXPLICIT OCTET STRING }
    const asn1::AObjRef cert = Path(bag, {1, 0, 1, 0});
    if (!cert.IsSet()) continue;
    PairCertificate(bag, cert);
  }
  return true;
}

// Pairs a certificate with every key its localKeyID attributes name; one that
// names none goes to the unpaired list, one without attributes nowhere.
void CkroDecRespP12::PairCertificate(const asn1::AObjRef& bag, const asn1::AObjRef& cert) {
  const asn1::AObjRef attrs = Elem(bag, 2);
  if (!Elem(attrs, 0).IsSet()) return;
  bool paired = false;
  ForEachLocalKeyId(attrs, *certSafeContentsBytes_, [&](const std::string& keyId) {
    auto it = keyEntries_.find(keyId);
    if (it != keyEntries_.end()) {
      it->second.certificates.push_back(cert);
      paired = true;
    }
    return false;  // every localKeyID attribute is looked up
  });
  if (!paired) unpairedCerts_.push_back(cert);
}

kroStatus CkroDecRespP12::P12ExportKeys(ByteStringList** out, int32_t* count) const {
  if (out == nullptr || count == nullptr || keyEntries_.empty()) return KRO_E_NO_VALUE;
  if (keyEntries_.size() > static_cast<size_t>(INT32_MAX) / sizeof(ByteStringList)) {
    return KRO_E_NO_MEMORY;
  }
  auto* records =
      static_cast<ByteStringList*>(ExportMalloc(keyEntries_.size() * sizeof(ByteStringList)));
  if (records == nullptr) return KRO_E_NO_MEMORY;
  size_t made = 0;
  size_t handedOut = 0;
  kroStatus status = KRO_OK;
  for (const auto& [keyId, key] : keyEntries_) {
    ByteStringList& record = records[made++];
    record = ByteStringList{0, nullptr};
    if (!key.privateKey.IsSet() || !key.keyBytes.IsSet()) continue;
    std::vector<std::string> items(5);
    items[0] = Text(key.keyAlgorithm, std::string());
    items[1] = *key.keyBytes;
    if (key.keyUsage.IsSet()) items[2] = p12::KeyUsageText(Text(key.keyUsage, *key.keyBytes));
    if (!key.certificates.empty() && certSafeContentsBytes_.IsSet()) {
      items[3] = Text(key.certificates.front(), *certSafeContentsBytes_);
    }
    items[4] = keyId;
    status = ExportStringListPair(items, &record);
    p12::WipeString(items[1]);
    if (status != KRO_OK) break;
    ++handedOut;
  }
  if (status != KRO_OK || handedOut == 0) {
    for (size_t i = 0; i < made; ++i) {
      for (int32_t j = 0; j < records[i].count; ++j) std::free(records[i].items[j].bytes);
      std::free(records[i].items);
    }
    std::free(records);
    return status != KRO_OK ? status : KRO_E_NO_VALUE;
  }
  *out = records;
  *count = static_cast<int32_t>(keyEntries_.size());
  return KRO_OK;
}

kroStatus CkroDecRespP12::P12ExportUnpairedCerts(ByteString** out, int32_t* count) const {
  if (out == nullptr || count == nullptr) return KRO_E_NO_VALUE;
  if (unpairedCerts_.empty() || !certSafeContentsBytes_.IsSet()) return KRO_OK;
  std::vector<std::string> certs;
  certs.reserve(unpairedCerts_.size());
  for (const asn1::AObjRef& cert : unpairedCerts_) {
    certs.push_back(Text(cert, *certSafeContentsBytes_));
  }
  const kroStatus status = ExportStringList(certs, out, count);
  return status == KRO_E_NO_MEMORY ? status : KRO_OK;
}

}  // namespace Krnl
