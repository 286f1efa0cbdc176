// x509ext_dump: the <Exts> and <SubjPubKeyInfo> elements of certificate
// files, for the differential check of the extension bodies against Python's
// cryptography (ext_store_check.py).
//
//   x509ext_dump FILE...
//
// Per file: a line "=== FILE", then "<Doc>", the elements, "</Doc>" (or the
// line "!!! not decoded").
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "kernel/asn1/parse_der.h"
#include "kernel/input/der_loader.h"
#include "modules/pkix/extensions/ext_xml.h"
#include "modules/x509/model/certificate_model.h"
#include "modules/pkix/spki/spki_xml.h"

namespace {

bool Dump(const std::string& path, std::ostream& out) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string der;
  if (bytes.empty() ||
      Krnl::LoadDerInput(bytes.data(), static_cast<int64_t>(bytes.size()), der) != KRO_OK) {
    return false;
  }
  const auto input = Krnl::MakeRef<std::string>(std::move(der));
  asn1::ParseResult parsed;
  asn1::CParseDER parser;
  if (!parser.Parse(*input, &parsed, nullptr, nullptr)) return false;
  x509::CertificateModel model;
  if (!model.BuildCertificateModel(&parsed.tree, &input)) return false;
  out << "<Doc>\n";
  x509::SpkiInfo key;
  if (x509::DecodeSpkiInfo(key, model.subjectPublicKeyInfo, model.input)) {
    x509::WriteSpkiXml(key, out);
  }
  x509::WriteExtensionsXml(model.extensions, out);
  out << "</Doc>\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::cout << "=== " << argv[i] << "\n";
    std::ostringstream doc;
    if (Dump(argv[i], doc)) {
      std::cout << doc.str();
    } else {
      std::cout << "!!! not decoded\n";
    }
  }
  return 0;
}
