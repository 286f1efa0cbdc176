// Builds PKCS#12 structures for the tests from the kernel's node classes:
// SafeBags, SafeContents, data and encryptedData ContentInfos and the PFX
// around them, encrypted with pbeWithSHAAnd3-KeyTripleDES-CBC over Crypto++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/asn1/aobj.h"

namespace pfx {

using asn1::AObjRef;

AObjRef Seq(const std::vector<AObjRef>& children);
AObjRef Set(const std::vector<AObjRef>& children);
AObjRef Explicit0(const std::vector<AObjRef>& children);  // [0] constructed
AObjRef Oid(const std::string& dotted);
AObjRef Prim(uint16_t tag, const std::string& content);
AObjRef Octets(const std::string& bytes);
std::string Der(const AObjRef& node);

inline constexpr const char* kOid3Des = "1.2.840.113549.1.12.1.3";
inline constexpr const char* kOidRc2 = "1.2.840.113549.1.12.1.6";
inline constexpr const char* kOidData = "1.2.840.113549.1.7.1";
inline constexpr const char* kOidEncryptedData = "1.2.840.113549.1.7.6";
inline constexpr const char* kOidShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
inline constexpr const char* kOidCertBag = "1.2.840.113549.1.12.10.1.3";

// Attributes of a bag.
AObjRef LocalKeyId(const std::string& id);
AObjRef FriendlyName(const std::string& ascii);

// The PBE parameters and how the content is encrypted.
struct Pbe {
  std::string oid = kOid3Des;
  std::string salt = "saltsalt";
  std::string iterations = std::string("\x08\x00", 2);  // INTEGER content octets
  std::string password;  // BMPString with terminator
};

// PBE-encrypts with triple DES (whatever `pbe.oid` says; the iteration count
// must be 1..1000000 for the derivation).
std::string Encrypt(const std::string& plain, const Pbe& pbe);
AObjRef PbeAlgorithm(const Pbe& pbe);

// An EC PrivateKeyInfo with an optional keyUsage attribute (BIT STRING
// content octets, unused-bit count first; empty: no attributes).
std::string PrivateKeyInfo(const std::string& keyUsageContent, char marker = 'k');

// SafeBags. `attrs` empty with `withAttrs` false leaves bagAttributes out.
AObjRef ShroudedKeyBag(const std::string& pkcs8, const Pbe& pbe, const std::vector<AObjRef>& attrs,
                       bool withAttrs = true);
AObjRef CertBag(const std::string& certDer, const std::vector<AObjRef>& attrs,
                bool withAttrs = true);

std::string SafeContents(const std::vector<AObjRef>& bags);
AObjRef DataInfo(const std::string& safeContents);
AObjRef EncryptedInfo(const std::string& safeContents, const Pbe& pbe);
// PFX { version 3, authSafe (id-data) over the ContentInfos, MacData }.
std::string Pfx(const std::vector<AObjRef>& infos, bool withMac = true);

}  // namespace pfx
