#include "host/crl_command.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/cert_reader.h"
#include "host/crl_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "platform/text/string_convert.h"

namespace krohost {

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kro-host crl [--module PATH] [--fields | --serial HEX [--issuer TEXT]] "
               "FILE\n"
               "  FILE     a CRL: DER, PEM or Base64 text\n"
               "  --fields print the answers of the field queries instead of the XML\n"
               "  --serial say whether the serial (hex of its INTEGER content) is revoked\n"
               "  --issuer the issuer match text to check against (default: the CRL's own)\n"
               "  --module the CRL module (default: %s)\n",
               CrlReader::DefaultModulePath().c_str());
  return 2;
}

void Line(const char* name, kroStatus status, const std::string& value) {
  if (status == KRO_OK) {
    std::printf("%-18s %s\n", name, value.c_str());
  } else {
    std::printf("%-18s (%s)\n", name, StatusName(status).c_str());
  }
}

void PrintFields(const CrlReader& crl, int32_t h) {
  std::string value;
  // Each answer is asked for first and printed after: the value is an
  // output of the call.
  auto bytes = [&](const char* name, size_t slot, bool hex) {
    const kroStatus status = crl.Bytes(slot, h, &value);
    Line(name, status, hex ? Krnl::HexText(value) : value);
  };
  auto twin = [&](const char* name, size_t slot) {
    const kroStatus status = crl.Twin(slot, h, &value);
    Line(name, status, Krnl::HexText(value));
  };
  bytes("thisUpdate", crl::kSlotGetThisUpdate, false);
  bytes("nextUpdate", crl::kSlotGetNextUpdate, false);
  twin("thisUpdateDer", crl::kSlotGetThisUpdateDer);
  bytes("issuerDer", crl::kSlotGetIssuerDer, true);
  const kroStatus issuerStatus = crl.Bytes(crl::kSlotGetIssuerDer, h, &value);
  Line("issuerText", issuerStatus, IssuerMatchText(value));
  bytes("tbsDer", crl::kSlotGetTbsDer, true);
  twin("number", crl::kSlotGetNumber);
  bytes("authorityKeyId", crl::kSlotGetAuthorityKeyId, true);
  std::vector<std::string> info;
  const kroStatus infoStatus = crl.NumberInfo(h, &info);
  Line("delta", infoStatus, info.size() == 3 ? (info[2].empty() ? "0" : info[2]) : "");
  std::string oid, signature;
  bool spareEmpty = false;
  const kroStatus sigStatus = crl.Signature(h, &oid, &signature, &spareEmpty);
  Line("signature", sigStatus, oid + " " + Krnl::HexText(signature));
  uint32_t id = 0;
  const kroStatus idStatus = crl.Identity(h, &id);
  char idText[16];
  std::snprintf(idText, sizeof(idText), "0x%08X", id);
  Line("identity", idStatus, idText);
  std::vector<std::pair<std::string, std::string>> pairs;
  const kroStatus listStatus = crl.IssuerList(h, &pairs);
  std::string text;
  for (const auto& [type, v] : pairs) {
    if (!text.empty()) text += "; ";
    text += type + "=" + v;
  }
  Line("issuerList", listStatus, text);
}

}  // namespace

int CrlCommand(int argc, char** argv) {
  std::string modulePath = CrlReader::DefaultModulePath();
  std::string file;
  std::string serialHex;
  std::string issuer;
  bool hasIssuer = false;
  bool fields = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--module" || arg == "--serial" || arg == "--issuer") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--module") modulePath = value;
      if (arg == "--serial") serialHex = value;
      if (arg == "--issuer") {
        issuer = value;
        hasIssuer = true;
      }
    } else if (arg == "--fields") {
      fields = true;
    } else if (file.empty() && arg.rfind("--", 0) != 0) {
      file = arg;
    } else {
      return Usage();
    }
  }
  std::string serial;
  if (file.empty() || (fields && !serialHex.empty()) || (hasIssuer && serialHex.empty()) ||
      (!serialHex.empty() && HexStringToBytes(serialHex, &serial) != KRO_OK)) {
    return Usage();
  }

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kro-host: cannot read %s\n", file.c_str());
    return 1;
  }
  const std::string bytes = CertificateInput(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  std::string error;
  auto crl = CrlReader::Load(modulePath, &error);
  if (!crl) {
    std::fprintf(stderr, "kro-host: %s\n", error.c_str());
    return 1;
  }
  int32_t h = -1;
  kroStatus status = crl->Create(bytes, &h);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: open of %s: %s\n", file.c_str(), StatusName(status).c_str());
    return 1;
  }
  status = crl->Decode(h);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: decode of %s: %s\n", file.c_str(), StatusName(status).c_str());
    crl->Release(h);
    return 1;
  }

  int code = 0;
  if (fields) {
    PrintFields(*crl, h);
  } else if (!serialHex.empty()) {
    if (!hasIssuer) {
      std::string issuerDer;
      crl->Bytes(crl::kSlotGetIssuerDer, h, &issuerDer);
      issuer = IssuerMatchText(issuerDer);
    }
    std::vector<std::string> answer;
    status = crl->CheckSerial(h, issuer, serial, &answer);
    if (status == KRO_OK && answer.size() == 6) {
      std::printf("revoked  yes\nserial   %s\ntime     %s\nreason   %s\n", answer[3].c_str(),
                  answer[4].c_str(), answer[5].c_str());
    } else if (status == KRO_E_NO_VALUE) {
      std::printf("revoked  no\n");
    } else {
      std::fprintf(stderr, "kro-host: serial check: %s\n", StatusName(status).c_str());
      code = 1;
    }
  } else {
    std::string xml;
    status = crl->XmlWindow(h, 0, 0xFFFFFFFFu, &xml);
    if (status == KRO_OK) {
      std::fwrite(xml.data(), 1, xml.size(), stdout);
    } else {
      std::fprintf(stderr, "kro-host: XML of %s: %s\n", file.c_str(), StatusName(status).c_str());
      code = 1;
    }
  }
  crl->Release(h);
  return code;
}

}  // namespace krohost
