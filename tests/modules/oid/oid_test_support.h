// Helpers of the OID registry tests: hex literals (the ASN.1 tests') and a
// temporary working directory holding an "oid.cfg".
#pragma once

#include <unistd.h>

#include <string>

#include "tests/kernel/asn1/test_bytes.h"
#include "tests/platform/files/temp_dir.h"

namespace oidtest {

// Hex literals ("2A 86 48" -> bytes, blanks ignored) and bytes as hex text.
using asn1test::Hex;
inline std::string ToHex(const std::string& bytes) { return asn1test::ToHexText(bytes); }

// An installation's "oid.cfg": two sections share a Name, one lacks its
// Provider, one has an empty Name.
inline constexpr const char* kSampleConfig =
    "# OIDs of the installation\n"
    "[1.2.840.113549.1.1.11]\n"
    "Name = sha256WithRSAEncryption\n"
    "Provider = RSA Data Security\n"
    "\n"
    "[1.3.36.3.3.1.2]\n"
    "Name=ecdsaShared\n"
    "Provider=TeleTrusT\n"
    "[1.2.840.10045.4.3.2]\n"
    "Name=ecdsaShared\n"
    "Provider=ANSI X9.62\n"
    "[1.2.840.10045.4.3.3]\n"
    "Name=ecdsa-with-SHA384\n"
    "[2.5.4.3]\n"
    "Name=\n"
    "Provider=X.500\n"
    "[1.2.840.10040.4.3]\n"
    "Name=sha1WithDSASignature\n"
    "Provider=ANSI X9.57\n"
    "[2.16.840.1.101.3.4.3.3]\n"
    "Name=sha384WithDSAEncryption\n"
    "Provider=NIST\n";

// Makes a temporary directory the current one for its lifetime.
class WorkingDir {
 public:
  WorkingDir() {
    char* previous = ::getcwd(nullptr, 0);
    previous_ = previous != nullptr ? previous : "/";
    std::free(previous);
    if (::chdir(dir_.path().c_str()) != 0) ADD_FAILURE() << "chdir failed";
  }
  ~WorkingDir() {
    if (::chdir(previous_.c_str()) != 0) ADD_FAILURE() << "chdir back failed";
  }
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

  std::string Write(const std::string& name, const std::string& content) const {
    return dir_.Write(name, content);
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string previous_;
};

}  // namespace oidtest
