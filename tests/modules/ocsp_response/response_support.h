// Shared pieces of the OCSP response module's tests: the module loaded
// through the reference host's reader, fixtures, and a small DER builder for
// responses whose every byte a test fixes.
#pragma once

#include <cstdint>
#include <string>

#include "host/ocsp_response_reader.h"
#include "tests/support/der_builder.h"

namespace ocsptest {

// The module, loaded once per test program (KRO_OCSP_RESPONSE_MODULE).
krohost::OcspResponseReader& Module();

// The bytes of tests/data/ocsp/<name> (KRO_OCSP_FIXTURES).
std::string Fixture(const std::string& name);

// A handle opened and decoded from `bytes`, released at the end of the scope.
class Opened {
 public:
  explicit Opened(const std::string& bytes);
  ~Opened();
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  int32_t handle() const { return handle_; }
  kroStatus status() const { return status_; }

 private:
  int32_t handle_ = -1;
  kroStatus status_ = 0;
};

// DER pieces.
using dertest::Bytes;
using dertest::Oid;
using dertest::Tlv;
std::string Seq(const std::string& content);
std::string Time(const char* text);   // GeneralizedTime
std::string Octets(const std::string& content);

}  // namespace ocsptest
