/*
 * Implements the test helpers: string-type wrappers over the shared DER builder, hex conversion,
 * parsing into a Tree that keeps its input alive beside the root, fixture loading into a
 * certificate model, and a well-formedness check that runs Python's xml.etree on a temporary file.
 */
#include "tests/modules/pkix/ext_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "kernel/asn1/parse_der.h"
#include "kernel/asn1/text_codecs.h"
#include "kernel/input/der_loader.h"
#include "kernel/registry/handle_registry.h"

namespace x509test {

std::string Utf8(const std::string& text) { return Tlv(0x0C, text); }
std::string Printable(const std::string& text) { return Tlv(0x13, text); }
std::string Ia5(const std::string& text) { return Tlv(0x16, text); }

std::string Rdn(const std::string& type, const std::string& value) {
  return Set({Seq({Oid(type), value})});
}

std::string Unhex(const std::string& hex) {
  std::string out;
  // Reads two hex digits at a time; an odd trailing digit is dropped, so "ABC" gives the single
  // octet 0xAB.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

std::string Hex(const std::string& bytes) { return Krnl::HexText(bytes); }

Tree Parse(const std::string& der) {
  Tree tree;
  // The input is stored in the Tree before parsing so the nodes and the string they read stay
  // together.
  tree.input = Krnl::MakeRef<std::string>(der);
  asn1::ParseResult result;
  asn1::CParseDER parser;
  if (parser.Parse(*tree.input, &result, nullptr, nullptr)) tree.root = result.tree;
  return tree;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FixturePath(const std::string& name) {
  return std::string(KRO_X509EXT_FIXTURES) + "/" + name;
}

std::unique_ptr<Certificate> LoadCertificate(const std::string& path) {
  auto cert = std::make_unique<Certificate>();
  // The model exists before any step can fail, so callers always get one; ADD_FAILURE marks the
  // test failed but lets it go on.
  cert->model = std::make_unique<x509::CertificateModel>();
  const std::string bytes = ReadFile(path);
  std::string der;
  if (bytes.empty() ||
      Krnl::LoadDerInput(bytes.data(), static_cast<int64_t>(bytes.size()), der) != KRO_OK) {
    ADD_FAILURE() << "cannot load " << path;
    return cert;
  }
  cert->tree = Parse(der);
  if (!cert->tree.root.IsSet() ||
      !cert->model->BuildCertificateModel(&cert->tree.root, &cert->tree.input)) {
    ADD_FAILURE() << "cannot decode " << path;
  }
  return cert;
}

std::string XmlProblem(const std::string& document) {
  char path[] = "/tmp/x509ext_xml_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "cannot create a temporary file";
  FILE* file = fdopen(fd, "wb");
  std::fwrite(document.data(), 1, document.size(), file);
  std::fclose(file);
  // Python prints nothing when parsing succeeds, so empty output means well-formed; 2>&1 also
  // captures a traceback.
  const std::string command =
      std::string(
          "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E\n"
          "try:\n  E.parse(sys.argv[1])\nexcept Exception as e:\n  print(e)\" ") +
      path + " 2>&1";
  std::string problem;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) problem.append(buffer, n);
    if (pclose(pipe) != 0 && problem.empty()) problem = "the XML check did not run";
  } else {
    problem = "cannot start the XML check";
  }
  // The temporary file is removed whether or not the check ran.
  std::remove(path);
  return problem;
}

size_t RegistryCount() { return Krnl::HandleRegistry::Instance().Count(); }

}  // namespace x509test
