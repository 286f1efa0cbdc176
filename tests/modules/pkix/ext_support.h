// Helpers of the name, public-key and extension-body tests: a small DER
// builder, parsing without the registry, fixture loading and an XML check by
// a real XML parser.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/asn1/aobj.h"
#include "kernel/core/ref_ptr.h"
#include "modules/x509/model/certificate_model.h"

namespace x509test {

// --- DER builder -------------------------------------------------------------
std::string Tlv(unsigned tag, const std::string& content);
std::string Seq(const std::vector<std::string>& items);
std::string Set(const std::vector<std::string>& items);
std::string Oid(const std::string& dotted);
std::string OidContent(const std::string& dotted);
std::string Utf8(const std::string& text);
std::string Printable(const std::string& text);
std::string Ia5(const std::string& text);
// [n] primitive (0x80 | n) or constructed (0xA0 | n).
std::string Ctx(unsigned n, const std::string& content, bool constructed);
// One AttributeTypeAndValue in its own RDN.
std::string Rdn(const std::string& type, const std::string& value);
std::string Unhex(const std::string& hex);
std::string Hex(const std::string& bytes);

// A parsed tree and the input its nodes read.
struct Tree {
  Krnl::RefPtr<std::string> input;
  asn1::AObjRef root;
};
// Parses with the DER parser (no registry); the root is unset on failure.
Tree Parse(const std::string& der);

// A certificate file loaded, parsed and built into a model.
struct Certificate {
  Tree tree;
  std::unique_ptr<x509::CertificateModel> model;
};
// Fails the calling test (and returns a model without extensions) when the
// file does not load or build.
std::unique_ptr<Certificate> LoadCertificate(const std::string& path);

std::string ReadFile(const std::string& path);
// The fixture directory tests/data/x509ext.
std::string FixturePath(const std::string& name);

// Empty when the text parses as one XML document (Python's xml.etree, fed the
// bytes as they are), else the parser's complaint.
std::string XmlProblem(const std::string& document);

// Number of entries in the module's handle registry.
size_t RegistryCount();

}  // namespace x509test
