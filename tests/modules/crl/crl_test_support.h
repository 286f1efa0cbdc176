// Shared pieces of the CRL module's tests: the module loaded through the
// reference host's reader, the fixtures, and a handle that is released at
// the end of its scope.
#pragma once

#include <cstdint>
#include <string>

#include "host/crl_reader.h"

namespace crltest {

// The module, loaded once per test program (KRO_CRL_MODULE).
const krohost::CrlReader& Module();

// The bytes of tests/data/crl/<name> (KRO_CRL_FIXTURES).
std::string Fixture(const std::string& name);

// An opened input, released on destruction.
class Handle {
 public:
  explicit Handle(const std::string& bytes);
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  int32_t get() const { return handle_; }
  kroStatus open() const { return open_; }
  kroStatus Decode() const { return Module().Decode(handle_); }
  kroStatus DecodeLarge() const { return Module().DecodeLarge(handle_); }
  // Slot 13 as text (empty when the slot fails).
  std::string Window(uint32_t first, uint32_t last) const;

 private:
  int32_t handle_ = -1;
  kroStatus open_ = 0;
};

}  // namespace crltest
