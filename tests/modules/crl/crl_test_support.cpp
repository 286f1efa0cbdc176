/*
 * Loads the module once and wraps its handles so each test opens, queries and releases through one
 * reader. Handle keeps the Create status instead of failing, so a test can assert on it.
 */
#include "tests/modules/crl/crl_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace crltest {

const krohost::CrlReader& Module() {
  // The load runs on the first call only. A failure throws with the loader's text and leaves the
  // static uninitialised, so the next call tries again.
  static const std::unique_ptr<krohost::CrlReader> reader = [] {
    std::string error;
    auto loaded = krohost::CrlReader::Load(KRO_CRL_MODULE, &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *reader;
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KRO_CRL_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Handle::Handle(const std::string& bytes) { open_ = Module().Create(bytes, &handle_); }

Handle::~Handle() {
  // Handles of zero or below are never passed to Release.
  if (handle_ > 0) Module().Release(handle_);
}

std::string Handle::Window(uint32_t first, uint32_t last) const {
  std::string text;
  // The status is dropped, so the result depends on the slot leaving text empty when it fails.
  Module().XmlWindowStr(handle_, first, last, &text);
  return text;
}

}  // namespace crltest
