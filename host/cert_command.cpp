#include "host/cert_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/cert_reader.h"
#include "host/certificate_file.h"
#include "host/command_options.h"
#include "host/visible_text.h"
#include "kernel/asn1/text_codecs.h"

namespace krohost {

namespace {

std::string UsageText() {
  return "usage: kro-host cert [--module PATH] [--fields] FILE\n"
         "  FILE     a certificate: DER, PEM or Base64 text (\"-\": standard input)\n"
         "  --fields print the answers of the field queries instead of the XML\n"
         "  --module the certificate module (default: " +
         CertReader::DefaultModulePath() +
         ")\n"
         "Of PEM the certificate is read from the first block labelled CERTIFICATE,\n"
         "X509 CERTIFICATE or TRUSTED CERTIFICATE (without one, from the first block);\n"
         "Base64 text is decoded and read as DER or PEM. cert shows that certificate\n"
         "and exits 0, and says on standard error what else the file holds: more\n"
         "certificates (it shows the first), data after the certificate, text that\n"
         "readers would read apart, trust settings. It exits 1 when the certificate\n"
         "does not load or decode.\n";
}

std::string Hex(const std::string& bytes) { return Krnl::HexText(bytes); }

// A value as the lines show it: printable ASCII that does not begin with
// "0x" and holds none of `separators` (those of its line) as it is, a
// backslash doubled; any other value, no octets too, as "0x" and its hex.
// No two values as the module hands them out show alike, and a line splits
// back at its separators.
std::string Shown(const std::string& bytes, std::string_view separators = {}) {
  bool plain = !bytes.empty() && bytes.compare(0, 2, "0x") != 0;
  for (const unsigned char c : bytes) {
    if (c < 0x20 || c > 0x7E || separators.find(static_cast<char>(c)) != std::string_view::npos) {
      plain = false;
    }
  }
  if (!plain) return "0x" + Hex(bytes);
  std::string out;
  for (const char c : bytes) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

void Line(const char* name, kroStatus status, const std::string& value) {
  if (status == KRO_OK) {
    std::printf("%-26s %s\n", name, value.c_str());
  } else {
    std::printf("%-26s (%s)\n", name, StatusName(status).c_str());
  }
}

// The values joined with ", ": a value with a comma shows as hex.
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ", ";
    out += Shown(item, ",");
  }
  return out;
}

void PrintFields(const CertReader& cert, int32_t h) {
  struct BytesField {
    const char* name;
    size_t slot;
    bool text;
  };
  static constexpr BytesField kBytes[] = {
      {"CertGetVersion", x509::kSlotGetVersion, false},
      {"CertGetSerial", x509::kSlotGetSerial, false},
      {"CertGetSerialDer", x509::kSlotGetSerialDer, false},
      {"CertGetNotBefore", x509::kSlotGetNotBefore, true},
      {"CertGetNotAfter", x509::kSlotGetNotAfter, true},
      {"CertGetWrapperOid", x509::kSlotGetWrapperOid, true},
      {"CertGetIssuerDer", x509::kSlotGetIssuerDer, false},
      {"CertGetSubjectDer", x509::kSlotGetSubjectDer, false},
      {"CertGetIssuerUid", x509::kSlotGetIssuerUid, false},
      {"CertGetSubjectUid", x509::kSlotGetSubjectUid, false},
      {"CertGetSubjectKeyId", x509::kSlotGetSubjectKeyId, false},
      {"CertGetCrlDpName", x509::kSlotGetCrlDpName, false},
      {"CertGetValidityModel", x509::kSlotGetValidityModel, true},
      {"CertGetSpkiDer", x509::kSlotGetSpkiDer, false},
      {"CertGetTbsDer", x509::kSlotGetTbsDer, false},
      {"CertGetDer", x509::kSlotGetDer, false},
  };
  std::string value;
  uint32_t id = 0;
  const kroStatus idStatus = cert.Id(h, &id);
  char idText[16];
  std::snprintf(idText, sizeof(idText), "0x%08X", id);
  Line("CertGetId", idStatus, idText);
  for (const BytesField& f : kBytes) {
    const kroStatus status = cert.Bytes(f.slot, h, &value);
    Line(f.name, status, f.text ? Shown(value) : Hex(value));
  }
  std::string oid;
  std::string signature;
  const kroStatus sigStatus = cert.Signature(h, &oid, &signature);
  // The algorithm is the OID's dotted text, or the content of another
  // element in its place: one with a blank shows as hex, so the line splits
  // back at its blank.
  Line("CertGetSignature", sigStatus, Shown(oid, " ") + " " + Hex(signature));
  for (const auto& [name, slot] :
       {std::pair{"CertGetIssuerAttrs", x509::kSlotGetIssuerAttrs},
        std::pair{"CertGetSubjectAttrs", x509::kSlotGetSubjectAttrs},
        std::pair{"CertGetSubjectAltName", x509::kSlotGetSubjectAltName}}) {
    std::vector<CertReader::Pair> pairs;
    const kroStatus status = cert.NameList(slot, h, &pairs);
    std::string text;
    for (const CertReader::Pair& p : pairs) {
      if (!text.empty()) text += "; ";
      // No type, as no value, is no octets: "0x". The module hands these out
      // as C strings: a value that is no text ends before its first 00.
      text += Shown(p.type, ";=") + "=" + Shown(p.value, ";");
    }
    Line(name, status, text);
  }
  const kroStatus kuStatus = cert.Text(x509::kSlotGetKeyUsage, h, &value);
  Line("CertGetKeyUsage", kuStatus, Shown(value));
  int32_t critical = 0;
  std::vector<std::string> list;
  const kroStatus ekuStatus = cert.ExtKeyUsage(h, &critical, &list);
  Line("CertGetExtKeyUsage", ekuStatus,
       "critical=" + std::to_string(critical) + " " + Join(list));
  int32_t isCA = 0;
  int32_t selfIssued = 0;
  const kroStatus bcStatus = cert.BasicConstraints(h, &isCA, &selfIssued);
  Line("CertGetBasicConstraints", bcStatus,
       "isCA=" + std::to_string(isCA) + " selfIssued=" + std::to_string(selfIssued));
  const kroStatus crlStatus = cert.Urls(x509::kSlotGetCrlUrls, h, &list);
  Line("CertGetCrlUrls", crlStatus, Join(list));
  const kroStatus ocspStatus = cert.Urls(x509::kSlotGetOcspUrls, h, &list);
  Line("CertGetOcspUrls", ocspStatus, Join(list));
  const kroStatus keyStatus = cert.PublicKey(h, &list);
  Line("CertGetPublicKey", keyStatus,
       list.size() >= 2 ? "bits=" + list[1] + " spki=" + Hex(list[0]) : std::string());
}

}  // namespace

int CertCommand(int argc, char** argv) {
  std::string modulePath = CertReader::DefaultModulePath();
  std::string file;
  bool fields = false;
  if (const int code = ReadFileCommandLine(argc, argv, UsageText(), {{"--module", &modulePath}},
                                           {{"--fields", &fields}}, &file);
      code != kArgumentsRead) {
    return code;
  }

  CertificateFile input;
  if (!input.Read(file)) return 1;

  std::string error;
  auto cert = CertReader::Load(modulePath, &error);
  if (!cert) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return 1;
  }
  // Text that readers would read apart is why the certificate may not
  // load or decode: said in place of "does not load" or "does not decode".
  const WholeFileFault layout = input.LayoutFault();
  const auto failed = [&](const char* what, kroStatus status) {
    if (layout.kind != WholeFileFault::Kind::kNone) {
      std::fprintf(stderr, "kro-host: %s%s\n", ShownFileName(file).c_str(), layout.holds.c_str());
    } else {
      std::fprintf(stderr, "kro-host: %s %s as a certificate (%s)\n", ShownFileName(file).c_str(),
                   what, StatusName(status).c_str());
    }
  };
  int32_t handle = -1;
  kroStatus status = cert->Open(input.Handed(), &handle);
  if (status != KRO_OK) {
    failed("does not load", status);
    return 1;
  }
  status = cert->Decode(handle);
  // A partly decoded certificate still answers from what it holds.
  if (status != KRO_OK) failed("does not decode", status);
  int exitCode = status == KRO_OK ? 0 : 1;
  if (fields) {
    PrintFields(*cert, handle);
  } else if (status == KRO_OK) {
    std::string xml;
    const kroStatus xmlStatus = cert->Text(x509::kSlotGetXml, handle, &xml);
    if (xmlStatus == KRO_OK) {
      std::fwrite(xml.data(), 1, xml.size(), stdout);
    } else {
      std::fprintf(stderr, "kro-host: no XML (%s)\n", StatusName(xmlStatus).c_str());
      exitCode = 1;
    }
  }
  cert->Close(handle);
  // What the file holds besides the certificate shown, said after it.
  if (status == KRO_OK) {
    const WholeFileFault fault = input.Fault();
    if (const char* tail = CertificateFile::ShownTail(fault); tail != nullptr) {
      std::fprintf(stderr, "kro-host: %s%s%s\n", ShownFileName(file).c_str(), fault.holds.c_str(),
                   tail);
    } else if (fault.settings) {
      std::fprintf(stderr, "kro-host: %s holds trust settings after its certificate: they are not "
                   "shown\n", ShownFileName(file).c_str());
    }
  }
  return exitCode;
}

}  // namespace krohost
