// kro-host ocsp-request: builds an OCSP request through the request module.
// The host computes the CertID hashes and the signature, as the client's
// kernel does; the module only assembles the DER.
#include <cryptopp/dsa.h>
#include <cryptopp/eccrypto.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <string>

#include "host/cert_reader.h"
#include "host/ocsp_command.h"
#include "host/ocsp_request_writer.h"
#include "kernel/asn1/der_header.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

constexpr const char* kSha1Oid = "1.3.14.3.2.26";
constexpr const char* kSha256WithRsaOid = "1.2.840.113549.1.1.11";
constexpr const char* kEcdsaWithSha256Oid = "1.2.840.10045.4.3.2";

int Usage() {
  std::fprintf(stderr,
               "usage: kro-host ocsp-request CERT ISSUER [SIGNER KEY]\n"
               "  writes the DER of an OCSP request for CERT, issued by ISSUER, to standard\n"
               "  output; with SIGNER (a certificate) and KEY (its PKCS#8 PEM or DER private\n"
               "  key, RSA or EC) the request names SIGNER and is signed with SHA-256\n");
  return 2;
}

std::string Sha1(const std::string& bytes) {
  std::string digest(CryptoPP::SHA1::DIGESTSIZE, '\0');
  CryptoPP::SHA1().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                                   reinterpret_cast<const CryptoPP::byte*>(bytes.data()),
                                   bytes.size());
  return digest;
}

// The subjectPublicKey bits of a SubjectPublicKeyInfo (the BIT STRING's
// content after its unused-bits octet), empty when it does not read.
//   SubjectPublicKeyInfo ::= SEQUENCE { algorithm AlgorithmIdentifier,
//                                       subjectPublicKey BIT STRING }
std::string PublicKeyBits(const std::string& spki) {
  const auto* p = reinterpret_cast<const uint8_t*>(spki.data());
  size_t size = spki.size();
  asn1::DerHeader h;
  if (asn1::ReadDerHeader(p, size, h) != asn1::HeaderStatus::kOk || h.tag != 0x30) return {};
  p += h.headerSize;
  size = h.length;
  if (asn1::ReadDerHeader(p, size, h) != asn1::HeaderStatus::kOk || h.tag != 0x30) return {};
  p += h.headerSize + h.length;
  size -= h.headerSize + h.length;
  if (asn1::ReadDerHeader(p, size, h) != asn1::HeaderStatus::kOk || h.tag != 0x03 ||
      h.length < 1) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(p + h.headerSize + 1), h.length - 1);
}

// One certificate through the certificate module: its DER, subject, key
// and serial INTEGER.
struct CertParts {
  std::string der;
  std::string subject;
  std::string spki;
  std::string serialDer;
};

bool ReadCert(const CertReader& reader, const std::string& path, CertParts* out) {
  std::string file;
  if (!ReadFileBytes(path, &file)) {
    std::fprintf(stderr, "kro-host: cannot read %s\n", path.c_str());
    return false;
  }
  int32_t h = -1;
  kroStatus status = reader.Open(CertificateInput(file), &h);
  if (status == KRO_OK) status = reader.Decode(h);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetDer, h, &out->der);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetSubjectDer, h, &out->subject);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetSpkiDer, h, &out->spki);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetSerialDer, h, &out->serialDer);
  if (h > 0) reader.Close(h);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: %s is not a certificate (%s)\n", path.c_str(),
                 StatusName(status).c_str());
    return false;
  }
  return true;
}

// Signs `tbs` with the PKCS#8 key; the signature algorithm's OID and the
// signature value (DER ECDSA-Sig-Value for EC keys).
bool Sign(const std::string& keyFile, const std::string& tbs, std::string* oid,
          std::string* signature) {
  std::string der;
  if (!Krnl::ExtractPemBody(static_cast<int64_t>(keyFile.size()), der, keyFile.data())) {
    der = keyFile;
  }
  CryptoPP::AutoSeededRandomPool rng;
  const auto* message = reinterpret_cast<const CryptoPP::byte*>(tbs.data());
  try {
    CryptoPP::RSA::PrivateKey key;
    CryptoPP::StringSource source(der, true);
    key.Load(source);
    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Signer signer(key);
    signature->resize(signer.MaxSignatureLength());
    signature->resize(signer.SignMessage(
        rng, message, tbs.size(), reinterpret_cast<CryptoPP::byte*>(signature->data())));
    *oid = kSha256WithRsaOid;
    return true;
  } catch (const CryptoPP::Exception&) {
  }
  try {
    CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::PrivateKey key;
    CryptoPP::StringSource source(der, true);
    key.Load(source);
    CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::Signer signer(key);
    std::string p1363(signer.MaxSignatureLength(), '\0');
    p1363.resize(signer.SignMessage(rng, message, tbs.size(),
                                    reinterpret_cast<CryptoPP::byte*>(p1363.data())));
    signature->assign(p1363.size() + 16, '\0');
    signature->resize(CryptoPP::DSAConvertSignatureFormat(
        reinterpret_cast<CryptoPP::byte*>(signature->data()), signature->size(),
        CryptoPP::DSA_DER, reinterpret_cast<const CryptoPP::byte*>(p1363.data()), p1363.size(),
        CryptoPP::DSA_P1363));
    *oid = kEcdsaWithSha256Oid;
    return true;
  } catch (const CryptoPP::Exception&) {
  }
  return false;
}

}  // namespace

int OcspRequestCommand(int argc, char** argv) {
  if (argc != 2 && argc != 4) return Usage();
  std::string error;
  auto certs = CertReader::Load(CertReader::DefaultModulePath(), &error);
  auto writer = certs ? OcspRequestWriter::Load(OcspRequestWriter::DefaultModulePath(), &error)
                      : nullptr;
  if (!writer) {
    std::fprintf(stderr, "kro-host: %s\n", error.c_str());
    return 1;
  }
  CertParts cert;
  CertParts issuer;
  CertParts signer;
  std::string keyFile;
  if (!ReadCert(*certs, argv[0], &cert) || !ReadCert(*certs, argv[1], &issuer)) return 1;
  if (argc == 4) {
    if (!ReadCert(*certs, argv[2], &signer)) return 1;
    if (!ReadFileBytes(argv[3], &keyFile)) {
      std::fprintf(stderr, "kro-host: cannot read %s\n", argv[3]);
      return 1;
    }
  }
  const std::string keyBits = PublicKeyBits(issuer.spki);
  if (keyBits.empty()) {
    std::fprintf(stderr, "kro-host: %s has no readable public key\n", argv[1]);
    return 1;
  }

  int32_t handle = -1;
  kroStatus status = writer->Create(signer.der, &handle);
  if (status == KRO_OK) {
    status = writer->AddCertRequest(handle, kSha1Oid, Sha1(issuer.subject), Sha1(keyBits),
                                    cert.serialDer);
  }
  if (status == KRO_OK && argc == 4) {
    std::string tbs;
    std::string oid;
    std::string signature;
    status = writer->TbsDer(handle, &tbs);
    if (status == KRO_OK && !Sign(keyFile, tbs, &oid, &signature)) {
      std::fprintf(stderr, "kro-host: %s is not an RSA or EC private key\n", argv[3]);
      writer->Release(handle);
      return 1;
    }
    if (status == KRO_OK) status = writer->AddSignature(handle, oid, signature, signer.der);
  }
  std::string request;
  if (status == KRO_OK) status = writer->Der(handle, &request);
  if (handle > 0) writer->Release(handle);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: the request module refused the request (%s)\n",
                 StatusName(status).c_str());
    return 1;
  }
  std::fwrite(request.data(), 1, request.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace krohost
