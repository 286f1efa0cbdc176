#include "modules/pkcs12/ckro_dec_resp_p12.h"

#include <cstdlib>
#include <new>
#include <optional>

#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/obj_nodes.h"
#include "kernel/contract/cipher_suite_table.h"
#include "kernel/export/export_alloc.h"
#include "kernel/export/export_buffers.h"
#include "kernel/registry/temp_parse.h"
#include "modules/pkcs12/key_usage_text.h"
#include "modules/pkcs12/pbe_decrypt.h"

namespace Krnl {

namespace {

using asn1::Input;
using asn1::Node;
using asn1::NodeChild;
using asn1::NodeContent;
using asn1::OidText;

const char* const kOidData = "1.2.840.113549.1.7.1";
const char* const kOidEncryptedData = "1.2.840.113549.1.7.6";
const char* const kOidShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
const char* const kOidCertBag = "1.2.840.113549.1.12.10.1.3";
const char* const kOidLocalKeyId = "1.2.840.113549.1.9.21";
const char* const kOidKeyUsage = "2.5.29.15";

// Follows a path of element indexes; an empty reference once one is absent.
Node Path(const Node& node, std::initializer_list<uint32_t> path) {
  Node at = node;
  for (const uint32_t i : path) at = NodeChild(at, i);
  return at;
}

void WipeShared(RefPtr<std::string>& bytes) {
  if (bytes.IsSet()) p12::WipeString(*bytes);
}

// The parser copies short primitive contents into their nodes: the private
// key's OCTET STRING may hold a copy of the secret outside keyBytes.
void WipeNode(const Node& node) {
  const auto* full = node.IsSet() ? dynamic_cast<const asn1::ObjFull*>(node.Get()) : nullptr;
  if (full == nullptr || full->Content().empty()) return;
  // The node's string is not const; only the accessor is.
  std::string& content = const_cast<std::string&>(full->Content());
  p12::WipeString(content);
}

void WipeKey(p12::KeyBagEntry& key) {
  WipeNode(key.privateKey);
  WipeShared(key.keyBytes);
}

// The local key identifiers of a certificate bag's attributes: the content of
// the first value of every localKeyID attribute, in order.
//   PKCS12Attribute ::= SEQUENCE { attrId OBJECT IDENTIFIER,
//                                  attrValues SET OF ANY }
template <typename Visit>
void ForEachLocalKeyId(const Node& attrs, const Input& input, Visit&& visit) {
  const asn1::AObjList* list = asn1::NodeElements(attrs);
  if (list == nullptr) return;
  for (const Node& attribute : *list) {
    if (OidText(NodeChild(attribute, 0), input) != kOidLocalKeyId) continue;
    const Node value = Path(attribute, {1, 0});
    if (!value.IsSet()) continue;
    visit(NodeContent(value, input));
  }
}

// The content of the first value of the first localKeyID attribute of a key
// bag (an attribute without a value is passed over); none when there is no
// such attribute or when an attribute before it has no type.
std::optional<std::string> FirstLocalKeyId(const Node& attrs, const Input& input) {
  const asn1::AObjList* list = asn1::NodeElements(attrs);
  if (list == nullptr) return std::nullopt;
  for (const Node& attribute : *list) {
    const Node type = NodeChild(attribute, 0);
    if (!type.IsSet()) return std::nullopt;
    if (OidText(type, input) != kOidLocalKeyId) continue;
    const Node value = Path(attribute, {1, 0});
    if (value.IsSet()) return NodeContent(value, input);
  }
  return std::nullopt;
}

}  // namespace

CkroDecRespP12::CkroDecRespP12(const HostWord* facetBlock, HandleRegistry& registry)
    : facetBlock_(facetBlock), registry_(registry) {}

CkroDecRespP12::~CkroDecRespP12() {
  for (auto& [id, key] : keyEntries_) WipeKey(key);
  WipeShared(certSafeContentsBytes_);
}

bool CkroDecRespP12::Decode(RegistryEntry* entry) {
  if (entry == nullptr || !entry->tree.IsSet() || !entry->input.IsSet()) return false;
  const Node& root = entry->tree;
  const Input& input = entry->input;
  decodedEntry_ = entry;

  // version INTEGER (its value is not looked at)
  pfxVersion_ = NodeChild(root, 0);
  if (asn1::NodeTag(pfxVersion_) != asn1::kTagInteger) return false;
  // authSafe ContentInfo ::= SEQUENCE { contentType id-data,
  //                                     content [0] EXPLICIT OCTET STRING }
  const Node authSafe = NodeChild(root, 1);
  if (asn1::NodeTag(authSafe) != asn1::kTagSequence) return false;
  if (OidText(NodeChild(authSafe, 0), input) != kOidData) return false;
  authSafeContent_ = Path(authSafe, {1, 0});
  if (!authSafeContent_.IsSet()) return false;
  // macData MacData ::= SEQUENCE { mac DigestInfo, macSalt OCTET STRING,
  //                                iterations INTEGER DEFAULT 1 }
  // DigestInfo ::= SEQUENCE { digestAlgorithm, digest OCTET STRING }
  // Kept, not verified; a PFX without it is refused.
  const Node macData = NodeChild(root, 2);
  macDigestInfo_ = NodeChild(macData, 0);
  if (!macDigestInfo_.IsSet()) return false;
  macDigest_ = NodeChild(macDigestInfo_, 1);
  macSalt_ = NodeChild(macData, 1);
  if (!macDigest_.IsSet() || !macSalt_.IsSet()) return false;
  macIterations_ = NodeChild(macData, 2);

  // AuthenticatedSafe ::= SEQUENCE OF ContentInfo
  authSafeBytes_ = MakeRef<std::string>(NodeContent(authSafeContent_, input));
  {
    const CkroTempParse parsed(registry_, authSafeBytes_);
    authSafeTree_ = parsed.root();
    if (!authSafeTree_.IsSet()) return false;
    // A later ContentInfo of a type replaces an earlier one; other types
    // are passed over.
    if (const asn1::AObjList* infos = asn1::NodeElements(authSafeTree_)) {
      for (const Node& info : *infos) {
        const std::string type = OidText(NodeChild(info, 0), authSafeBytes_);
        if (type == kOidData) {
          dataContent_ = Path(info, {1, 0});
        } else if (type == kOidEncryptedData) {
          encryptedData_ = Path(info, {1, 0});
        }
      }
    }
    if (!dataContent_.IsSet() || !encryptedData_.IsSet()) return false;
    // EncryptedData ::= SEQUENCE { version, EncryptedContentInfo ::= SEQUENCE {
    //   contentType, contentEncryptionAlgorithm AlgorithmIdentifier,
    //   encryptedContent [0] IMPLICIT OCTET STRING } }
    const Node eci = NodeChild(encryptedData_, 1);
    const Node alg = NodeChild(eci, 1);
    certPbeOid_ = NodeChild(alg, 0);
    certSalt_ = Path(alg, {1, 0});
    certIterations_ = Path(alg, {1, 1});
    certEncryptedContent_ = NodeChild(eci, 2);
    if (!certPbeOid_.IsSet() || !certSalt_.IsSet() || !certIterations_.IsSet() ||
        !certEncryptedContent_.IsSet()) {
      return false;
    }
  }
  return WalkKeyBags();
}

// SafeContents of the data ContentInfo: every pkcs8ShroudedKeyBag with a
// localKeyID attribute becomes a key entry under that identifier.
bool CkroDecRespP12::WalkKeyBags() {
  safeContentsBytes_ = MakeRef<std::string>(NodeContent(dataContent_, authSafeBytes_));
  const CkroTempParse parsed(registry_, safeContentsBytes_);
  if (!parsed.root().IsSet()) return false;
  const Input& input = safeContentsBytes_;
  const asn1::AObjList* bags = asn1::NodeElements(parsed.root());
  if (bags == nullptr) return true;
  for (const Node& bag : *bags) {
    const Node bagId = NodeChild(bag, 0);
    if (!bagId.IsSet()) return false;
    if (OidText(bagId, input) != kOidShroudedKeyBag) continue;
    const Node attrs = NodeChild(bag, 2);
    if (!NodeChild(attrs, 0).IsSet()) continue;  // not collected
    // The attributes up to the first localKeyID must each name their type.
    const std::optional<std::string> keyId = FirstLocalKeyId(attrs, input);
    if (!keyId) return false;
    // EncryptedPrivateKeyInfo ::= SEQUENCE {
    //   encryptionAlgorithm AlgorithmIdentifier {pkcs-12PbeParams ::=
    //     SEQUENCE { salt OCTET STRING, iterations INTEGER }},
    //   encryptedData OCTET STRING }
    const Node epki = Path(bag, {1, 0});
    p12::KeyBagEntry key;
    key.pbeOid = Path(epki, {0, 0});
    key.pbeSalt = Path(epki, {0, 1, 0});
    key.pbeIterations = Path(epki, {0, 1, 1});
    key.encryptedKey = NodeChild(epki, 1);
    if (!key.pbeOid.IsSet() || !key.pbeSalt.IsSet() || !key.pbeIterations.IsSet() ||
        !key.encryptedKey.IsSet()) {
      return false;
    }
    keyEntries_[*keyId] = key;  // a later bag with the identifier replaces it
  }
  return true;
}

p12::PbeItem CkroDecRespP12::KeyItem(const p12::KeyBagEntry& key) const {
  return {key.pbeOid, key.pbeSalt, key.pbeIterations, key.encryptedKey, safeContentsBytes_};
}

p12::PbeItem CkroDecRespP12::CertItem() const {
  return {certPbeOid_, certSalt_, certIterations_, certEncryptedContent_, authSafeBytes_};
}

bool CkroDecRespP12::DecryptKeyBags(const std::string& password) {
  // The whole decode's derivation work, bounded before any of it is done.
  uint64_t work = p12::PbeDerivationIterations(CertItem());
  for (const auto& [id, key] : keyEntries_) work += p12::PbeDerivationIterations(KeyItem(key));
  if (work > p12::kMaxDerivationIterations) return false;
  const CipherSuiteCalls cipher = FindCipherSuite(facetBlock_);
  for (auto& [id, key] : keyEntries_) {
    auto plain = MakeRef<std::string>();
    if (!p12::PbeDecrypt(cipher, KeyItem(key), password, *plain)) return false;
    WipeKey(key);
    key.keyBytes = plain;
    if (!ReadKey(key)) return false;
  }
  return true;
}

// PrivateKeyInfo ::= SEQUENCE { version INTEGER,
//   privateKeyAlgorithm AlgorithmIdentifier, privateKey OCTET STRING,
//   attributes [0] IMPLICIT Attributes OPTIONAL }
bool CkroDecRespP12::ReadKey(p12::KeyBagEntry& key) {
  const CkroTempParse parsed(registry_, key.keyBytes);
  const Node& root = parsed.root();
  if (!root.IsSet()) return false;
  key.keyVersion = NodeChild(root, 0);
  key.keyAlgorithm = Path(root, {1, 0});
  key.privateKey = NodeChild(root, 2);
  if (!key.keyVersion.IsSet() || !key.keyAlgorithm.IsSet() || !key.privateKey.IsSet()) {
    return false;
  }
  // The first keyUsage attribute's first value, when it is a BIT STRING.
  key.keyAttributes = NodeChild(root, 3);
  if (const asn1::AObjList* attrs = asn1::NodeElements(key.keyAttributes)) {
    for (const Node& attribute : *attrs) {
      if (OidText(NodeChild(attribute, 0), key.keyBytes) != kOidKeyUsage) continue;
      const Node usage = Path(attribute, {1, 0});
      if (asn1::NodeTag(usage) == asn1::kTagBitString) key.keyUsage = usage;
      break;
    }
  }
  return true;
}

bool CkroDecRespP12::DecryptCertBags(const std::string& password) {
  if (keyEntries_.empty()) return false;
  auto plain = MakeRef<std::string>();
  if (!p12::PbeDecrypt(FindCipherSuite(facetBlock_), CertItem(), password, *plain)) return false;
  WipeShared(certSafeContentsBytes_);
  certSafeContentsBytes_ = plain;
  const CkroTempParse parsed(registry_, certSafeContentsBytes_);
  certSafeContentsTree_ = parsed.root();
  if (!certSafeContentsTree_.IsSet()) return false;
  const asn1::AObjList* bags = asn1::NodeElements(certSafeContentsTree_);
  if (bags == nullptr) return true;
  for (const Node& bag : *bags) {
    if (OidText(NodeChild(bag, 0), certSafeContentsBytes_) != kOidCertBag) continue;
    // CertBag ::= SEQUENCE { certId, certValue [0] EXPLICIT OCTET STRING }
    const Node cert = Path(bag, {1, 0, 1, 0});
    if (!cert.IsSet()) continue;
    PairCertificate(bag, cert);
  }
  return true;
}

// Pairs a certificate with every key its localKeyID attributes name; one that
// names none goes to the unpaired list, one without attributes nowhere.
void CkroDecRespP12::PairCertificate(const Node& bag, const Node& cert) {
  const Node attrs = NodeChild(bag, 2);
  if (!NodeChild(attrs, 0).IsSet()) return;
  bool paired = false;
  ForEachLocalKeyId(attrs, certSafeContentsBytes_, [&](const std::string& keyId) {
    auto it = keyEntries_.find(keyId);
    if (it != keyEntries_.end()) {
      it->second.certificates.push_back(cert);
      paired = true;
    }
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
  const auto release = [&] {
    for (size_t i = 0; i < made; ++i) {
      for (int32_t j = 0; j < records[i].count; ++j) std::free(records[i].items[j].bytes);
      std::free(records[i].items);
    }
    std::free(records);
  };
  size_t handedOut = 0;
  kroStatus status = KRO_OK;
  std::vector<std::string> items;
  try {
    for (const auto& [keyId, key] : keyEntries_) {
      ByteStringList& record = records[made++];
      record = ByteStringList{0, nullptr};
      if (!key.privateKey.IsSet() || !key.keyBytes.IsSet()) continue;
      items.assign(5, std::string());
      items[0] = OidText(key.keyAlgorithm, key.keyBytes);  // an OID node only
      items[1] = *key.keyBytes;
      if (key.keyUsage.IsSet()) {
        items[2] = p12::KeyUsageText(NodeContent(key.keyUsage, key.keyBytes));
      }
      if (!key.certificates.empty()) {
        items[3] = NodeContent(key.certificates.front(), certSafeContentsBytes_);
      }
      items[4] = keyId;
      status = ExportStringListPair(items, &record);
      p12::WipeString(items[1]);
      if (status != KRO_OK) break;
      ++handedOut;
    }
  } catch (...) {
    // A copy that failed for want of memory: the copies of the keys handed
    // out so far, and the key bytes in the working items, go with it.
    if (items.size() > 1) p12::WipeString(items[1]);
    release();
    throw;
  }
  if (status != KRO_OK || handedOut == 0) {
    release();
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
    certs.push_back(NodeContent(cert, certSafeContentsBytes_));
  }
  const kroStatus status = ExportStringList(certs, out, count);
  return status == KRO_E_NO_MEMORY ? status : KRO_OK;
}

}  // namespace Krnl
