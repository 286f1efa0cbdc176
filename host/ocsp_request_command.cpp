// kro-host ocsp-request: builds an OCSP request through the request module.
// The host computes the CertID hashes and the signature, as the client's
// kernel does; the module only assembles the DER.
#include <cryptopp/dsa.h>
#include <cryptopp/eccrypto.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/cert_reader.h"
#include "host/certificate_file.h"
#include "host/command_file.h"
#include "host/command_usage.h"
#include "host/failed_allocation_exit.h"
#include "host/ocsp_command.h"
#include "host/ocsp_request_writer.h"
#include "host/visible_text.h"
#include "kernel/asn1/der_header.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

constexpr const char* kSha1Oid = "1.3.14.3.2.26";
constexpr const char* kSha256WithRsaOid = "1.2.840.113549.1.1.11";
constexpr const char* kEcdsaWithSha256Oid = "1.2.840.10045.4.3.2";

constexpr const char* kUsage =
    "usage: kro-host ocsp-request CERT ISSUER [SIGNER KEY]\n"
    "  writes the DER of an OCSP request for CERT, issued by ISSUER, to standard\n"
    "  output; with SIGNER (a certificate) and KEY (its private key, RSA or EC, as\n"
    "  PKCS#8 or, for EC, SEC1; PEM or DER) the request names SIGNER and is signed\n"
    "  with SHA-256. ISSUER must have issued CERT (issuer name, and key identifier\n"
    "  where both certificates give one) and KEY must belong to SIGNER.\n"
    "  One of the files may be \"-\" for standard input.\n"
    "CERT, ISSUER and SIGNER, whose serials, names and keys go into the request,\n"
    "are each read as kro-host crl --cert reads its CERT (see kro-host crl --help):\n"
    "DER, PEM or Base64 text of one certificate. A file that holds more than one,\n"
    "or that readers would read apart, is refused (exit 1). To give one alone,\n"
    "run the command the refusal names; it writes to a name no file has yet:\n"
    "  openssl x509 -in FILE -out one.pem\n"
    "KEY, as PEM, is read from its first PRIVATE KEY or EC PRIVATE KEY block.\n";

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
  std::string issuer;
  std::string spki;
  std::string serialDer;
  std::string subjectKeyId;    // content of the KeyIdentifier, or empty
  std::string authorityKeyId;  // AKI keyIdentifier content, or empty
};

// The content of the element at the start of `der` when its tag is `tag`.
std::string ContentOf(const std::string& der, uint8_t tag) {
  asn1::DerHeader h;
  const auto* p = reinterpret_cast<const uint8_t*>(der.data());
  if (asn1::ReadDerHeader(p, der.size(), h) != asn1::HeaderStatus::kOk || h.tag != tag ||
      h.indefinite) {
    return {};
  }
  return der.substr(h.headerSize, h.length);
}

// AuthorityKeyIdentifier ::= SEQUENCE { keyIdentifier [0] IMPLICIT OCTET
// STRING OPTIONAL, ... }: the keyIdentifier's content, or empty.
std::string AuthorityKeyIdentifier(const std::string& extensionValue) {
  const std::string body = ContentOf(extensionValue, 0x30);
  return ContentOf(body, 0x80);
}

bool ReadCert(const CertReader& reader, const std::string& path, CertParts* out) {
  CertificateFile file;
  if (!file.Read(path)) return false;
  int32_t h = -1;
  kroStatus status = reader.Open(file.Handed(), &h);
  if (status == KRO_OK) status = reader.Decode(h);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetDer, h, &out->der);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetSubjectDer, h, &out->subject);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetIssuerDer, h, &out->issuer);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetSpkiDer, h, &out->spki);
  if (status == KRO_OK) status = reader.Bytes(x509::kSlotGetSerialDer, h, &out->serialDer);
  if (status == KRO_OK) {
    // Absent extensions answer empty or with a status; either way no value.
    std::string value;
    if (reader.Bytes(x509::kSlotGetSubjectKeyId, h, &value) == KRO_OK) {
      out->subjectKeyId = ContentOf(value, 0x04);
    }
    if (reader.Extension(h, "2.5.29.35", &value) == KRO_OK) {
      out->authorityKeyId = AuthorityKeyIdentifier(value);
    }
  }
  if (h > 0) reader.Close(h);
  // Its serial and issuer go into the request: read from the whole file,
  // as every reader of it reads them.
  if (file.Refused(path, status == KRO_OK)) return false;
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: %s is not a certificate (%s)\n", ShownFileName(path).c_str(),
                 StatusName(status).c_str());
    return false;
  }
  return true;
}

// ECDSA with SHA-256 over the message; the signature as DER ECDSA-Sig-Value.
bool SignEc(const CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::PrivateKey& key,
            CryptoPP::RandomNumberGenerator& rng, const CryptoPP::byte* message, size_t length,
            std::string* oid, std::string* signature) {
  CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::Signer signer(key);
  std::string p1363(signer.MaxSignatureLength(), '\0');
  p1363.resize(
      signer.SignMessage(rng, message, length, reinterpret_cast<CryptoPP::byte*>(p1363.data())));
  signature->assign(p1363.size() + 16, '\0');
  signature->resize(CryptoPP::DSAConvertSignatureFormat(
      reinterpret_cast<CryptoPP::byte*>(signature->data()), signature->size(), CryptoPP::DSA_DER,
      reinterpret_cast<const CryptoPP::byte*>(p1363.data()), p1363.size(), CryptoPP::DSA_P1363));
  *oid = kEcdsaWithSha256Oid;
  return true;
}

// Signs `tbs` with the private key (PKCS#8, or SEC1 ECPrivateKey; DER, or
// PEM from the key's own block on); the signature algorithm's OID and the
// signature value (DER ECDSA-Sig-Value for EC keys). Crypto++'s key and
// signature arithmetic cannot be left by a failed allocation's exception
// (FailedAllocationExit): a failed allocation in it ends the command.
bool Sign(const std::string& keyText, const std::string& tbs, std::string* oid,
          std::string* signature) {
  const FailedAllocationExit noUnwinding;
  std::string der;
  if (!Krnl::ExtractPemBody(static_cast<int64_t>(keyText.size()), der, keyText.data())) {
    der = keyText;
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
  for (const bool sec1Form : {false, true}) {
    try {
      CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::PrivateKey key;
      CryptoPP::StringSource source(der, true);
      if (sec1Form) {
        // ECPrivateKey (RFC 5915) with its curve in [0].
        key.BERDecodePrivateKey(source, false, static_cast<size_t>(source.MaxRetrievable()));
      } else {
        key.Load(source);
      }
      return SignEc(key, rng, message, tbs.size(), oid, signature);
    } catch (const CryptoPP::Exception&) {
    }
  }
  return false;
}

// Whether `signature` over `tbs` verifies with the key of the certificate's
// SubjectPublicKeyInfo: the private key belongs to that certificate. As in
// Sign, a failed allocation ends the command.
bool VerifiesWith(const std::string& spki, const std::string& tbs, const std::string& oid,
                  const std::string& signature) {
  const FailedAllocationExit noUnwinding;
  const auto* message = reinterpret_cast<const CryptoPP::byte*>(tbs.data());
  const auto* sig = reinterpret_cast<const CryptoPP::byte*>(signature.data());
  try {
    CryptoPP::StringSource source(spki, true);
    if (oid == kSha256WithRsaOid) {
      CryptoPP::RSA::PublicKey key;
      key.Load(source);
      CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier verifier(key);
      return verifier.VerifyMessage(message, tbs.size(), sig, signature.size());
    }
    CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::PublicKey key;
    key.Load(source);
    CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::Verifier verifier(key);
    std::string p1363(verifier.SignatureLength(), '\0');
    const size_t n = CryptoPP::DSAConvertSignatureFormat(
        reinterpret_cast<CryptoPP::byte*>(p1363.data()), p1363.size(), CryptoPP::DSA_P1363, sig,
        signature.size(), CryptoPP::DSA_DER);
    return n == p1363.size() &&
           verifier.VerifyMessage(message, tbs.size(),
                                  reinterpret_cast<const CryptoPP::byte*>(p1363.data()), n);
  } catch (const CryptoPP::Exception&) {
    return false;
  }
}

// Why ISSUER did not issue CERT, or empty when it did: the certificate's
// issuer Name equals the issuer's subject, and the authority key identifier
// equals the issuer's subject key identifier where both are present.
std::string NotIssuedBy(const CertParts& cert, const CertParts& issuer) {
  if (cert.issuer != issuer.subject) return "its issuer name is not the subject name of";
  if (!cert.authorityKeyId.empty() && !issuer.subjectKeyId.empty() &&
      cert.authorityKeyId != issuer.subjectKeyId) {
    return "its authority key identifier is not the subject key identifier of";
  }
  return {};
}

}  // namespace

int OcspRequestCommand(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) return ShowHelp(kUsage);
  for (int i = 0; i < argc; ++i) {
    if (IsOption(argv[i])) return UnknownOption(kUsage, argv[i]);
  }
  if (argc != 2 && argc != 4) return UsageError(kUsage);
  int fromStdin = 0;
  for (int i = 0; i < argc; ++i) fromStdin += std::strcmp(argv[i], "-") == 0 ? 1 : 0;
  if (fromStdin > 1) return UsageError(kUsage, "only one file can come from standard input");
  std::string error;
  auto certs = CertReader::Load(CertReader::DefaultModulePath(), &error);
  auto writer = certs ? OcspRequestWriter::Load(OcspRequestWriter::DefaultModulePath(), &error)
                      : nullptr;
  if (!writer) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return 1;
  }
  CertParts cert;
  CertParts issuer;
  CertParts signer;
  std::string keyFile;
  if (!ReadCert(*certs, argv[0], &cert) || !ReadCert(*certs, argv[1], &issuer)) return 1;
  if (const std::string why = NotIssuedBy(cert, issuer); !why.empty()) {
    const std::string issuerName = ShownFileName(argv[1]);
    std::fprintf(stderr, "kro-host: %s was not issued by %s: %s %s\n",
                 ShownFileName(argv[0]).c_str(), issuerName.c_str(), why.c_str(),
                 issuerName.c_str());
    return 1;
  }
  if (argc == 4) {
    if (!ReadCert(*certs, argv[2], &signer)) return 1;
    if (!ReadInputFile(argv[3], kPrivateKeyPem, &keyFile)) return 1;
  }
  const std::string keyBits = PublicKeyBits(issuer.spki);
  if (keyBits.empty()) {
    std::fprintf(stderr, "kro-host: %s has no readable public key\n",
                 ShownFileName(argv[1]).c_str());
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
    const char* refusal = nullptr;
    if (status == KRO_OK && !Sign(keyFile, tbs, &oid, &signature)) {
      refusal = "is not an RSA or EC private key (PKCS#8, or SEC1 for EC)";
    } else if (status == KRO_OK && !VerifiesWith(signer.spki, tbs, oid, signature)) {
      refusal = "is not the private key of the signer certificate";
    }
    if (refusal != nullptr) {
      std::fprintf(stderr, "kro-host: %s %s\n", ShownFileName(argv[3]).c_str(), refusal);
      writer->Release(handle);
      std::memset(keyFile.data(), 0, keyFile.size());
      return 1;
    }
    if (status == KRO_OK) status = writer->AddSignature(handle, oid, signature, signer.der);
  }
  std::memset(keyFile.data(), 0, keyFile.size());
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
