/*
 * Shared test helpers built on one reader that is loaded once and reused by every helper. Fixture
 * files are read whole. Opened ties a handle's release to scope through that reader. Seq, Time and
 * Octets wrap given content in a fixed DER tag.
 */
#include "tests/modules/ocsp_response/response_support.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace ocsptest {

krohost::OcspResponseReader& Module() {
  // Runs on the first call only, so every test in the program shares one loaded module. A failed
  // load throws with the loader's message, and because the static was never initialised the next
  // call tries to load again.
  static std::unique_ptr<krohost::OcspResponseReader> reader = [] {
    std::string error;
    auto loaded = krohost::OcspResponseReader::Load(KRO_OCSP_RESPONSE_MODULE, &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *reader;
}

std::string Fixture(const std::string& name) {
  // Binary mode keeps DER octets unchanged, and the istreambuf_iterator pair reads the file to its
  // end.
  std::ifstream in(std::string(KRO_OCSP_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The create status is kept even when decoding fails, because such a create can still register a
// handle.
Opened::Opened(const std::string& bytes) { status_ = Module().Create(bytes, &handle_); }

// Only a positive handle is released, so a create that left -1 releases nothing.
Opened::~Opened() {
  if (handle_ > 0) Module().Release(handle_);
}

std::string Seq(const std::string& content) { return Tlv(0x30, content); }

std::string Time(const char* text) { return Tlv(0x18, text); }

std::string Octets(const std::string& content) { return Tlv(0x04, content); }

}  // namespace ocsptest
