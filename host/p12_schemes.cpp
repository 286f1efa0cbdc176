#include "host/p12_schemes.h"

#include <cstdint>
#include <string_view>

#include "host/integer_text.h"
#include "kernel/asn1/der_header.h"
#include "kernel/asn1/oid_text.h"

namespace krohost {

namespace {

// The two legacy schemes the PKCS#12 module decrypts.
constexpr const char* kTripleDes = "1.2.840.113549.1.12.1.3";
constexpr const char* kRc2With40 = "1.2.840.113549.1.12.1.6";
constexpr const char* kPbes2 = "1.2.840.113549.1.5.13";
constexpr const char* kPbkdf2 = "1.2.840.113549.1.5.12";
constexpr const char* kDataOid = "1.2.840.113549.1.7.1";
constexpr const char* kEncryptedDataOid = "1.2.840.113549.1.7.6";
constexpr const char* kShroudedKeyBagOid = "1.2.840.113549.1.12.10.1.2";

std::string SchemeName(const std::string& oid) {
  struct Name {
    const char* oid;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {"1.2.840.113549.1.12.1.1", "pbeWithSHAAnd128BitRC4"},
      {"1.2.840.113549.1.12.1.2", "pbeWithSHAAnd40BitRC4"},
      {kTripleDes, "pbeWithSHAAnd3-KeyTripleDES-CBC"},
      {"1.2.840.113549.1.12.1.4", "pbeWithSHAAnd2-KeyTripleDES-CBC"},
      {"1.2.840.113549.1.12.1.5", "pbeWithSHAAnd128BitRC2-CBC"},
      {kRc2With40, "pbeWithSHAAnd40BitRC2-CBC"},
      {kPbes2, "PBES2"},
      {kPbkdf2, "PBKDF2"},
      {"2.16.840.1.101.3.4.1.2", "aes-128-cbc"},
      {"2.16.840.1.101.3.4.1.22", "aes-192-cbc"},
      {"2.16.840.1.101.3.4.1.42", "aes-256-cbc"},
      {"1.2.840.113549.3.7", "des-ede3-cbc"},
  };
  for (const Name& n : kNames) {
    if (oid == n.oid) return n.name;
  }
  return {};
}

// A read position over DER bytes: one element at a time.
struct Reader {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // The next element's content, or false (a malformed or indefinite one).
  bool Next(uint16_t tag, Reader* content) {
    asn1::DerHeader h;
    if (size == 0 || asn1::ReadDerHeader(data, size, h) != asn1::HeaderStatus::kOk ||
        h.indefinite || h.tag != tag) {
      return false;
    }
    if (content != nullptr) *content = Reader{data + h.headerSize, static_cast<size_t>(h.length)};
    data += h.headerSize + h.length;
    size -= h.headerSize + h.length;
    return true;
  }
  bool Oid(std::string* dotted) {
    Reader content;
    return Next(0x06, &content) && asn1::DecodeOidContent(content.data, content.size, *dotted);
  }
};

constexpr const char* kLocalKeyIdOid = "1.2.840.113549.1.9.21";

// The INTEGER at `r` as `scheme`'s iteration count: its value for the
// verdict (INT64_MAX for one larger, 0 for zero or below, -1 when the
// element is no INTEGER or has no octets) and its listed text.
void ReadCount(Reader* r, P12Scheme* scheme) {
  Reader content;
  if (!r->Next(0x02, &content) || content.size == 0) return;
  const std::string_view octets(reinterpret_cast<const char*>(content.data), content.size);
  const size_t valueSize = IntegerValueSize(octets);
  const bool negative = (content.data[0] & 0x80) != 0;
  if (valueSize > kListedCountOctets) {
    scheme->iterationText = std::string(negative ? "a negative" : "an") +
                            " iteration count of " + std::to_string(valueSize) + " octets";
  } else {
    const std::string value = IntegerText(octets);
    scheme->iterationText = value + (value == "1" ? " iteration" : " iterations");
  }
  if (negative) {
    scheme->iterations = 0;
    return;
  }
  const uint8_t* digits = content.data + (content.size - valueSize);
  // A positive value of eight octets has its top bit clear.
  if (valueSize > 8) {
    scheme->iterations = INT64_MAX;
    return;
  }
  int64_t value = 0;
  for (size_t i = 0; i < valueSize; ++i) value = (value << 8) | digits[i];
  scheme->iterations = value;
}

std::string Named(const std::string& oid) {
  const std::string name = SchemeName(oid);
  return name.empty() ? oid : oid + " (" + name + ")";
}

// AlgorithmIdentifier ::= SEQUENCE { algorithm OID, parameters ANY }
P12Scheme ReadScheme(Reader algorithm, const char* part) {
  P12Scheme scheme;
  scheme.part = part;
  Reader body;
  if (!algorithm.Next(0x30, &body) || !body.Oid(&scheme.oid)) return scheme;
  scheme.name = SchemeName(scheme.oid);
  scheme.moduleReads = scheme.oid == kTripleDes || scheme.oid == kRc2With40;
  // pkcs-12PbeParams ::= SEQUENCE { salt OCTET STRING, iterations INTEGER }
  Reader pbeParams;
  if (scheme.moduleReads && body.Next(0x30, &pbeParams) && pbeParams.Next(0x04, nullptr)) {
    ReadCount(&pbeParams, &scheme);
    return scheme;
  }
  // PBES2-params ::= SEQUENCE { keyDerivationFunc AlgorithmIdentifier,
  //                             encryptionScheme AlgorithmIdentifier }
  Reader params, kdf, cipher;
  std::string kdfOid, cipherOid;
  if (scheme.oid == kPbes2 && body.Next(0x30, &params) && params.Next(0x30, &kdf) &&
      kdf.Oid(&kdfOid) && params.Next(0x30, &cipher) && cipher.Oid(&cipherOid)) {
    scheme.details = Named(kdfOid) + ", " + Named(cipherOid);
    // PBKDF2-params ::= SEQUENCE { salt CHOICE { specified OCTET STRING,
    //   otherSource AlgorithmIdentifier }, iterationCount INTEGER, ... }
    Reader pbkdf2;
    if (kdfOid == kPbkdf2 && kdf.Next(0x30, &pbkdf2) &&
        (pbkdf2.Next(0x04, nullptr) || pbkdf2.Next(0x30, nullptr))) {
      ReadCount(&pbkdf2, &scheme);
    }
  }
  return scheme;
}

// bagAttributes SET OF Attribute { attrId OID, attrValues SET }: whether
// there is any, and whether a localKeyID with a value is among them.
void ReadBagAttributes(Reader bag, P12Scheme* scheme) {
  Reader attributes, attribute, values;
  if (!bag.Next(0x31, &attributes) || attributes.size == 0) return;
  scheme->hasAttributes = true;
  while (attributes.Next(0x30, &attribute)) {
    std::string type;
    if (attribute.Oid(&type) && type == kLocalKeyIdOid && attribute.Next(0x31, &values) &&
        values.size > 0) {
      scheme->hasLocalKeyId = true;
    }
  }
}

// SafeContents ::= SEQUENCE OF SafeBag { bagId OID, bagValue [0] ANY,
//                                        bagAttributes SET OF Attribute OPTIONAL }
void ReadSafeContents(Reader bytes, std::vector<P12Scheme>* out) {
  Reader bags, bag, value;
  if (!bytes.Next(0x30, &bags)) return;
  while (bags.Next(0x30, &bag)) {
    std::string bagId;
    // EncryptedPrivateKeyInfo ::= SEQUENCE { AlgorithmIdentifier, OCTET STRING }
    Reader info;
    if (bag.Oid(&bagId) && bagId == kShroudedKeyBagOid && bag.Next(0xA0, &value) &&
        value.Next(0x30, &info)) {
      out->push_back(ReadScheme(info, "shrouded key bag"));
      ReadBagAttributes(bag, &out->back());
    }
  }
}

}  // namespace

std::vector<P12Scheme> ReadP12Schemes(const std::string& pfx) {
  std::vector<P12Scheme> out;
  // PFX ::= SEQUENCE { version, authSafe ContentInfo, macData OPTIONAL }
  Reader file{reinterpret_cast<const uint8_t*>(pfx.data()), pfx.size()};
  Reader top, authSafe, wrapped, octets, safes, info;
  std::string type;
  if (!file.Next(0x30, &top) || !top.Next(0x02, nullptr) || !top.Next(0x30, &authSafe) ||
      !authSafe.Oid(&type) || type != kDataOid || !authSafe.Next(0xA0, &wrapped) ||
      !wrapped.Next(0x04, &octets) || !octets.Next(0x30, &safes)) {
    return out;
  }
  // AuthenticatedSafe ::= SEQUENCE OF ContentInfo
  while (safes.Next(0x30, &info)) {
    Reader content, inner, data;
    if (!info.Oid(&type) || !info.Next(0xA0, &content)) continue;
    if (type == kDataOid && content.Next(0x04, &data)) {
      ReadSafeContents(data, &out);
    } else if (type == kEncryptedDataOid && content.Next(0x30, &inner)) {
      // EncryptedData ::= SEQUENCE { version, EncryptedContentInfo SEQUENCE {
      //   contentType OID, AlgorithmIdentifier, [0] IMPLICIT content } }
      Reader encrypted;
      std::string contentType;
      if (inner.Next(0x02, nullptr) && inner.Next(0x30, &encrypted) &&
          encrypted.Oid(&contentType)) {
        out.push_back(ReadScheme(encrypted, "encrypted data"));
      }
    }
  }
  return out;
}

}  // namespace krohost
