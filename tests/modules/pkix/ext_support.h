// Helpers of the name, public-key and extension-body tests: the tests' DER
// builder with a few string types, parsing without the registry, fixture
// loading and an XML check by a real XML parser.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/asn1/aobj.h"
#include "kernel/core/ref_ptr.h"
#include "modules/x509/model/certificate_model.h"
#include "tests/support/der_builder.h"

namespace x509test {

// --- DER builder (tests/support/der_builder.h) --------------------------------
using dertest::Ctx;
using dertest::Oid;
using dertest::OidContent;
using dertest::Seq;
using dertest::Set;
using dertest::Tlv;
std::string Utf8(const std::string& text);
std::string Printable(const std::string& text);
std::string Ia5(const std::string& text);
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
