// x509_cert_dump: runs every field query of the certificate module over the
// certificate files given and prints the answers, for the differential test
// against Python's cryptography (store_diff.py).
//
//   x509_cert_dump MODULE FILE...
//
// Per file: a line "=== FILE", then one line per answer, "name STATUS HEX":
// the status name and the value's bytes as hex (lists join their items with
// ","; a name pair is "TYPE:VALUE"). The std::string twins are printed
// beside their C slots so the driver can compare them.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/cert_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "platform/threads/thread_registry.h"

namespace {

using krohost::CertReader;

// Every value column of the dump goes through the kernel's HexText, so the driver sees the bytes
// as hex instead of raw bytes, which could hold the spaces and newlines that separate the fields.
std::string Hex(const std::string& bytes) { return Krnl::HexText(bytes); }

// Callers compute the status before the value: argument evaluation order is
// unspecified.
void Put(const char* name, kroStatus status, const std::string& hex) {
  // The status is printed by its name from krohost::StatusName, not as a number.
  std::printf("%s %s %s\n", name, krohost::StatusName(status).c_str(), hex.c_str());
}

// Items are joined by commas with no escaping, so the comma is the only item separator the driver
// sees. An empty list prints as an empty string.
std::string JoinHex(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ",";
    out += Hex(items[i]);
  }
  return out;
}

// Reads the whole file as binary, opens it, decodes it, prints every answer and closes the handle.
// A file that cannot be read gives empty bytes, which are still passed to Open. A failed open ends
// the block after its "open" line, because there is no handle; a failed decode does not, so partly
// decoded handles are still queried.
void Dump(const CertReader& cert, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::printf("=== %s\n", path.c_str());
  int32_t h = -1;
  kroStatus status = cert.Open(bytes, &h);
  Put("open", status, "");
  if (status != KRO_OK) return;
  status = cert.Decode(h);
  Put("decode", status, "");

  struct Field {
    const char* name;
    size_t slot;
    size_t twin;  // 0: none
  };
  static constexpr Field kBytes[] = {
      {"der", x509::kSlotGetDer, x509::kSlotGetDerStr},
      {"wrapperOid", x509::kSlotGetWrapperOid, x509::kSlotGetWrapperOidStr},
      {"serialDer", x509::kSlotGetSerialDer, x509::kSlotGetSerialDerStr},
      {"serial", x509::kSlotGetSerial, x509::kSlotGetSerialStr},
      {"issuerDer", x509::kSlotGetIssuerDer, x509::kSlotGetIssuerDerStr},
      {"crlDpName", x509::kSlotGetCrlDpName, x509::kSlotGetCrlDpNameStr},
      {"validityModel", x509::kSlotGetValidityModel, x509::kSlotGetValidityModelStr},
      {"subjectDer", x509::kSlotGetSubjectDer, x509::kSlotGetSubjectDerStr},
      {"tbsDer", x509::kSlotGetTbsDer, x509::kSlotGetTbsDerStr},
      {"spkiDer", x509::kSlotGetSpkiDer, x509::kSlotGetSpkiDerStr},
      {"issuerUid", x509::kSlotGetIssuerUid, x509::kSlotGetIssuerUidStr},
      {"subjectUid", x509::kSlotGetSubjectUid, x509::kSlotGetSubjectUidStr},
      {"version", x509::kSlotGetVersion, x509::kSlotGetVersionStr},
      {"notBefore", x509::kSlotGetNotBefore, x509::kSlotGetNotBeforeStr},
      {"notAfter", x509::kSlotGetNotAfter, x509::kSlotGetNotAfterStr},
      {"subjectKeyId", x509::kSlotGetSubjectKeyId, x509::kSlotGetSubjectKeyIdStr},
  };
  std::string value;
  std::string twin;
  for (const Field& f : kBytes) {
    status = cert.Bytes(f.slot, h, &value);
    Put(f.name, status, Hex(value));
    // The twin's line is named after the C field with "Str" added, so each C answer is followed by
    // its twin's answer, for example "der" and then "derStr".
    const std::string twinName = std::string(f.name) + "Str";
    status = cert.Twin(f.twin, h, &twin);
    Put(twinName.c_str(), status, Hex(twin));
  }
  status = cert.Text(x509::kSlotGetXml, h, &value);
  Put("xml", status, Hex(value));
  status = cert.Twin(x509::kSlotGetXmlStr, h, &twin);
  Put("xmlStr", status, Hex(twin));
  status = cert.Text(x509::kSlotGetKeyUsage, h, &value);
  Put("keyUsage", status, Hex(value));
  status = cert.Twin(x509::kSlotGetKeyUsageStr, h, &twin);
  Put("keyUsageStr", status, Hex(twin));

  // id is printed as eight zero-padded upper-case hex digits, so 0x1A2B prints as "00001A2B".
  // idText's 16 bytes hold at most 8 digits plus the terminator.
  uint32_t id = 0;
  status = cert.Id(h, &id);
  char idText[16];
  std::snprintf(idText, sizeof(idText), "%08X", id);
  Put("id", status, idText);

  std::string oid;
  std::string signature;
  status = cert.Signature(h, &oid, &signature);
  Put("signature", status, Hex(oid) + "," + Hex(signature));
  std::string spare;
  // The signature twin is fetched from the table typed as CertSignatureStrFn and called directly.
  // It reuses oid and signature and adds the spare output as a third hex column.
  status =
      cert.Slot<x509::CertSignatureStrFn>(x509::kSlotGetSignatureStr)(h, &oid, &signature, &spare);
  Put("signatureStr", status, Hex(oid) + "," + Hex(signature) + "," + Hex(spare));

  // Each pair prints as "TYPE:VALUE" in hex, with "-" for a missing half. A pair with only a value
  // prints as "-:" followed by the value's hex.
  for (const auto& [name, slot] : {std::pair{"issuerAttrs", x509::kSlotGetIssuerAttrs},
                                   std::pair{"subjectAttrs", x509::kSlotGetSubjectAttrs},
                                   std::pair{"subjectAltName", x509::kSlotGetSubjectAltName}}) {
    std::vector<CertReader::Pair> pairs;
    status = cert.NameList(slot, h, &pairs);
    std::string text;
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (i > 0) text += ",";
      text += (pairs[i].hasType ? Hex(pairs[i].type) : "-") + ":" +
              (pairs[i].hasValue ? Hex(pairs[i].value) : "-");
    }
    Put(name, status, text);
  }

  std::vector<std::string> list;
  int32_t critical = 0;
  status = cert.ExtKeyUsage(h, &critical, &list);
  // The extended key usage line puts the critical flag before a semicolon and then the
  // comma-joined items, for example "1;" followed by the hex items.
  Put("extKeyUsage", status, std::to_string(critical) + ";" + JoinHex(list));
  int32_t isCA = 0;
  int32_t selfIssued = 0;
  status = cert.BasicConstraints(h, &isCA, &selfIssued);
  Put("basicConstraints", status, std::to_string(isCA) + "," + std::to_string(selfIssued));
  status = cert.Urls(x509::kSlotGetCrlUrls, h, &list);
  Put("crlUrls", status, JoinHex(list));
  status = cert.Urls(x509::kSlotGetOcspUrls, h, &list);
  Put("ocspUrls", status, JoinHex(list));
  status = cert.PublicKey(h, &list);
  Put("publicKey", status, JoinHex(list));
  Put("close", cert.Close(h), "");
}

}  // namespace

// FindCurrentThreadNode is called before any module call. The exit status is 2 for a usage error
// and 1 when the module does not load.
int main(int argc, char** argv) {
  FindCurrentThreadNode();
  if (argc < 2) {
    std::fprintf(stderr, "usage: x509_cert_dump MODULE FILE...\n");
    return 2;
  }
  std::string error;
  auto cert = CertReader::Load(argv[1], &error);
  if (!cert) {
    std::fprintf(stderr, "x509_cert_dump: %s\n", error.c_str());
    return 1;
  }
  // Files are dumped in argument order to one stdout stream. A file that fails to open or decode
  // does not change the exit status.
  for (int i = 2; i < argc; ++i) Dump(*cert, argv[i]);
  // The module stays loaded until the process ends, as a host keeps it.
  static_cast<void>(cert.release());
  return 0;
}
