// Fuzz target of the OCSP response module: open-and-decode, every query slot
// for the first responses and one index past them, and the <OCSPResponse>
// text with a stand-in certificate manager, in process. Every result buffer
// is released, so leaks show. Oracles: the text is well-formed UTF-8 of XML
// characters whatever the response holds, and after the release no registry
// entry is left behind (temporary parses included).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/host_records.h"
#include "kernel/asn1/utf8.h"
#include "kernel/core/xml_escape.h"
#include "kernel/registry/handle_registry.h"
#include "modules/ocsp_response/response_facet.h"
#include "tests/fakes/fake_cert_manager.h"

extern "C" kroStatus DecOCSP_Init(Krnl::HostContext* context);

namespace {

using BytesSlot = kroStatus (*)(int32_t, void**, int32_t*);
using IndexedSlot = kroStatus (*)(int32_t, void**, int32_t*, int32_t);

constexpr BytesSlot kBytesSlots[] = {OcspRespGetBasicBytes,     OcspRespGetTbsDer,
                                     OcspRespGetEncoded,        OcspRespGetVersion,
                                     OcspRespGetResponderIdDer, OcspRespGetProducedAt,
                                     OcspRespGetProducedAtDer};
constexpr IndexedSlot kIndexedSlots[] = {OcspRespGetThisUpdate, OcspRespGetNextUpdate,
                                         OcspRespGetRevocationTime, OcspRespGetReasonName};

// The host records with a certificate manager that renders a fixed text.
krohost::HostRecords& Host() {
  static krohost::HostRecords records;
  static krotest::FakeCertManager manager;
  static const bool ready = [] {
    manager.Install(records);
    return DecOCSP_Init(records.context.data()) == KRO_OK;
  }();
  if (!ready) std::abort();
  return records;
}

// Every character of the text is a well-formed UTF-8 sequence of a
// character XML 1.0 can carry.
void CheckXmlText(const char* text, int32_t length) {
  const std::string_view s(text, static_cast<size_t>(length));
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const size_t n = Krnl::DecodeUtf8At(s, i, cp);
    if (n == 0 || !Krnl::IsXmlChar(cp)) {
      std::fprintf(stderr, "XML text: bad character at %zu\n", i);
      std::abort();
    }
    i += n;
  }
}

void QueryEverything(int32_t h) {
  void* bytes = nullptr;
  int32_t length = 0;
  int32_t value = 0;
  for (const BytesSlot slot : kBytesSlots) {
    if (slot(h, &bytes, &length) == KRO_OK) std::free(bytes);
    bytes = nullptr;
  }
  OcspRespGetStatus(h, &value);
  char* text = nullptr;
  if (OcspRespGetXml(h, &text, &length) == KRO_OK) {
    CheckXmlText(text, length);
    std::free(text);
  }
  ByteString* list = nullptr;
  int32_t count = 0;
  if (OcspRespGetCertificates(h, &list, &count) == KRO_OK) {
    for (int32_t i = 0; i < count; ++i) std::free(list[i].bytes);
    std::free(list);
  }
  void* oid = nullptr;
  void* signature = nullptr;
  void* third = nullptr;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  OcspRespGetSignature(h, &oid, &a, &signature, &b, &third, &c);
  std::free(oid);
  std::free(signature);
  if (OcspRespGetResponderId(h, &value, &bytes, &length) == KRO_OK) std::free(bytes);
  bytes = nullptr;
  int32_t responses = 0;
  OcspRespGetCount(h, &responses);
  const int32_t last = responses < 4 ? responses : 4;
  for (int32_t i = -1; i <= last; ++i) {
    ByteStringList id{0, nullptr};
    if (OcspRespGetCertId(h, &id, i) == KRO_OK) {
      for (int32_t k = 0; k < id.count; ++k) std::free(id.items[k].bytes);
      std::free(id.items);
    }
    OcspRespGetCertStatus(h, &value, i);
    OcspRespGetReasonIndex(h, &value, i);
    for (const IndexedSlot slot : kIndexedSlots) {
      if (slot(h, &bytes, &length, i) == KRO_OK) std::free(bytes);
      bytes = nullptr;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  Host();
  Krnl::HandleRegistry& registry = Krnl::HandleRegistry::Instance();
  const size_t before = registry.Count();
  int32_t h = -1;
  OcspRespCreate(nullptr, &h, data, static_cast<int32_t>(size));
  if (h > 0) {
    QueryEverything(h);
    OcspRespRelease(h);
  }
  QueryEverything(h);  // released, or never opened
  if (registry.Count() != before) {
    std::fprintf(stderr, "registry entries left behind: %zu, was %zu\n", registry.Count(), before);
    std::abort();
  }
  return 0;
}
