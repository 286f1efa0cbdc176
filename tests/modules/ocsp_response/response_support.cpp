#include "tests/modules/ocsp_response/response_support.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ocsptest {

krohost::OcspResponseReader& Module() {
  static std::unique_ptr<krohost::OcspResponseReader> reader = [] {
    std::string error;
    auto loaded = krohost::OcspResponseReader::Load(KRO_OCSP_RESPONSE_MODULE, &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *reader;
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KRO_OCSP_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Opened::Opened(const std::string& bytes) { status_ = Module().Create(bytes, &handle_); }

Opened::~Opened() {
  if (handle_ > 0) Module().Release(handle_);
}

std::string Tlv(unsigned tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  const size_t n = content.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else {
    std::string length;
    for (size_t v = n; v != 0; v >>= 8) length.insert(length.begin(), static_cast<char>(v & 0xFF));
    out += static_cast<char>(0x80 | length.size());
    out += length;
  }
  return out + content;
}

std::string Seq(const std::string& content) { return Tlv(0x30, content); }

std::string Oid(const std::string& dotted) {
  std::vector<uint64_t> arcs;
  size_t start = 0;
  while (start <= dotted.size()) {
    const size_t dot = dotted.find('.', start);
    arcs.push_back(std::stoull(dotted.substr(start, dot - start)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  std::string content;
  auto put = [&content](uint64_t v) {
    std::string chunk(1, static_cast<char>(v & 0x7F));
    for (v >>= 7; v != 0; v >>= 7) chunk.insert(chunk.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    content += chunk;
  };
  put(arcs[0] * 40 + arcs[1]);
  for (size_t i = 2; i < arcs.size(); ++i) put(arcs[i]);
  return Tlv(0x06, content);
}

std::string Time(const char* text) { return Tlv(0x18, text); }

std::string Octets(const std::string& content) { return Tlv(0x04, content); }

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) out += static_cast<char>(b);
  return out;
}

}  // namespace ocsptest
