/*
 * Builds PKCS#12 files in memory from AObjRef nodes, with helpers for small tags, the
 * PrivateKeyInfo, shrouded key and certificate bags, plain and encrypted ContentInfos, and the
 * outer PFX. Bags are joined by SafeContents, and each SafeContents is then wrapped by DataInfo or
 * encrypted by EncryptedInfo. Pfx encodes the list of infos. Encryption is always triple DES in
 * CBC mode, with the key and IV from the module's own DerivePkcs12Key, whatever OID the Pbe names.
 */
#include "tests/modules/pkcs12/pfx_builder.h"

#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include "kernel/asn1/obj_nodes.h"
#include "modules/pkcs12/pbe_decrypt.h"

namespace pfx {

namespace {

// A constructed node with the given tag, with the children added in order.
AObjRef Constructed(uint16_t tag, const std::vector<AObjRef>& children) {
  AObjRef node = asn1::MakeCObj(tag, 0, 0);
  for (const AObjRef& c : children) node->AddChild(c);
  return node;
}

// Big-endian value of INTEGER content: "\x08\x00" gives 2048; with more than four bytes the
// leading ones are shifted out.
uint32_t IterationsOf(const std::string& content) {
  uint32_t v = 0;
  for (const char c : content) v = (v << 8) | static_cast<uint8_t>(c);
  return v;
}

}  // namespace

AObjRef Seq(const std::vector<AObjRef>& children) { return Constructed(0x30, children); }
AObjRef Set(const std::vector<AObjRef>& children) { return Constructed(0x31, children); }
AObjRef Explicit0(const std::vector<AObjRef>& children) { return Constructed(0xA0, children); }
AObjRef Oid(const std::string& dotted) { return asn1::MakeOidObj(0x06, dotted); }
AObjRef Prim(uint16_t tag, const std::string& content) { return asn1::MakeObjFull(tag, content); }
AObjRef Octets(const std::string& bytes) { return Prim(0x04, bytes); }
std::string Der(const AObjRef& node) { return asn1::EncodeToString(*node, std::string()); }

AObjRef LocalKeyId(const std::string& id) {
  // PKCS#9 localKeyId attribute: its OID and a SET holding one OCTET STRING.
  return Seq({Oid("1.2.840.113549.1.9.21"), Set({Octets(id)})});
}

// A BMPString (tag 1E) with no terminator, unlike the passwords.
AObjRef FriendlyName(const std::string& ascii) {
  std::string bmp;
  for (const char c : ascii) bmp += std::string(1, '\0') + c;
  return Seq({Oid("1.2.840.113549.1.9.20"), Set({Prim(0x1E, bmp)})});
}

std::string Encrypt(const std::string& plain, const Pbe& pbe) {
  // PbeAlgorithm encodes the same iteration bytes, so a decoder that reads them derives the same
  // key.
  const uint32_t iterations = IterationsOf(pbe.iterations);
  CryptoPP::SecByteBlock key(24);
  CryptoPP::SecByteBlock iv(8);
  // ID 1 derives the 24-byte key and ID 2 the 8-byte IV, as RFC 7292 B.3 assigns them.
  p12::DerivePkcs12Key(key.data(), key.size(), 1, pbe.password, pbe.salt, iterations);
  p12::DerivePkcs12Key(iv.data(), iv.size(), 2, pbe.password, pbe.salt, iterations);
  CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Encryption mode(key, key.size(), iv);
  std::string out;
  // In CBC mode the filter adds PKCS#7 padding by default, so 30 plaintext bytes become 32 and 32
  // become 40.
  CryptoPP::StringSource source(plain, true,
                                new CryptoPP::StreamTransformationFilter(
                                    mode, new CryptoPP::StringSink(out)));
  return out;
}

AObjRef PbeAlgorithm(const Pbe& pbe) {
  // The iterations are placed as raw INTEGER content, so the caller gives their DER bytes, such as
  // "\x08\x00".
  return Seq({Oid(pbe.oid), Seq({Octets(pbe.salt), Prim(0x02, pbe.iterations)})});
}

std::string PrivateKeyInfo(const std::string& keyUsageContent, char marker) {
  // Version 0, id-ecPublicKey with a named-curve OID, and an ECPrivateKey of version 1 whose 32
  // key bytes are all the marker, so keys built with different markers differ.
  std::vector<AObjRef> children = {
      Prim(0x02, std::string(1, '\0')),
      Seq({Oid("1.2.840.10045.2.1"), Oid("1.2.840.10045.3.1.7")}),
      Octets(Der(Seq({Prim(0x02, std::string(1, '\x01')), Octets(std::string(32, marker))}))),
  };
  // Only a non-empty key usage adds the [0] attributes; its BIT STRING content is used as given.
  if (!keyUsageContent.empty()) {
    children.push_back(Constructed(
        0xA0, {Seq({Oid("2.5.29.15"), Set({Prim(0x03, keyUsageContent)})})}));
  }
  return Der(Seq(children));
}

AObjRef ShroudedKeyBag(const std::string& pkcs8, const Pbe& pbe, const std::vector<AObjRef>& attrs,
                       bool withAttrs) {
  std::vector<AObjRef> bag = {
      Oid(kOidShroudedKeyBag),
      Explicit0({Seq({PbeAlgorithm(pbe), Octets(Encrypt(pkcs8, pbe))})}),
  };
  // withAttrs false leaves the attribute SET out entirely, while an empty attrs list with
  // withAttrs true encodes an empty SET.
  if (withAttrs) bag.push_back(Set(attrs));
  return Seq(bag);
}

AObjRef CertBag(const std::string& certDer, const std::vector<AObjRef>& attrs, bool withAttrs) {
  std::vector<AObjRef> bag = {
      Oid(kOidCertBag),
      Explicit0({Seq({Oid("1.2.840.113549.1.9.22.1"), Explicit0({Octets(certDer)})})}),
  };
  if (withAttrs) bag.push_back(Set(attrs));
  return Seq(bag);
}

std::string SafeContents(const std::vector<AObjRef>& bags) { return Der(Seq(bags)); }

AObjRef DataInfo(const std::string& safeContents) {
  return Seq({Oid(kOidData), Explicit0({Octets(safeContents)})});
}

AObjRef EncryptedInfo(const std::string& safeContents, const Pbe& pbe) {
  // Tag 80 is the implicit [0] encryptedContent of the EncryptedContentInfo.
  const AObjRef eci =
      Seq({Oid(kOidData), PbeAlgorithm(pbe), Prim(0x80, Encrypt(safeContents, pbe))});
  // EncryptedData version 0 followed by the EncryptedContentInfo.
  return Seq({Oid(kOidEncryptedData), Explicit0({Seq({Prim(0x02, std::string(1, '\0')), eci})})});
}

std::string Pfx(const std::vector<AObjRef>& infos, bool withMac) {
  std::vector<AObjRef> pfx = {
      Prim(0x02, std::string(1, '\x03')),
      Seq({Oid(kOidData), Explicit0({Octets(Der(Seq(infos)))})}),
  };
  if (withMac) {
    // MacData with a SHA-1 AlgorithmIdentifier and NULL parameters, a fixed 20-byte digest not
    // computed from the content, an 8-byte salt and 2048 iterations.
    pfx.push_back(Seq({Seq({Seq({Oid("1.3.14.3.2.26"), Prim(0x05, "")}), Octets(std::string(20, 'm'))}),
                       Octets("macsalt!"), Prim(0x02, std::string("\x08\x00", 2))}));
  }
  return Der(Seq(pfx));
}

}  // namespace pfx
