// Fuzz target of the OCSP request module's inputs: the requestor
// certificate and the items of the certificate and signature calls, cut from
// the input, through every slot in process. Oracles: a refused create leaves
// -1 and nothing registered; once signed, the TBSRequest never changes; no
// registry entry outlives its release.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/registry/handle_registry.h"
#include "modules/ocsp_request/request_facet.h"

namespace {

// Cuts the input into pieces, each prefixed by a two-byte big-endian length
// (FFFF: the rest of the input).
std::vector<std::string> Pieces(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> out;
  size_t at = 0;
  while (out.size() < count && at + 2 <= size) {
    const size_t prefix = size_t{data[at]} << 8 | data[at + 1];
    at += 2;
    const size_t length = prefix == 0xFFFF ? size - at : prefix;
    const size_t take = length < size - at ? length : size - at;
    out.emplace_back(reinterpret_cast<const char*>(data + at), take);
    at += take;
  }
  out.resize(count);
  return out;
}

std::string Der(kroStatus (*slot)(int32_t, void**, int32_t*), int32_t h) {
  void* bytes = nullptr;
  int32_t length = 0;
  std::string out;
  if (slot(h, &bytes, &length) == KRO_OK) {
    out.assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
    std::free(bytes);
  }
  return out;
}

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const uint8_t mode = data[0];
  // Piece 0: the requestor certificate; pieces 1-8: items 1-8; piece 9: a
  // second certificate call's serial.
  std::vector<std::string> pieces = Pieces(data + 1, size - 1, 10);
  std::vector<ByteString> items(ocspreq::kItemCount, ByteString{0, nullptr});
  for (size_t i = 1; i < ocspreq::kItemCount; ++i) {
    items[i] = ByteString{static_cast<int32_t>(pieces[i].size()),
                          reinterpret_cast<unsigned char*>(pieces[i].data())};
  }
  OcspRequestInput input{static_cast<int32_t>(items.size()), items.data()};

  Krnl::HandleRegistry& registry = Krnl::HandleRegistry::Instance();
  const size_t before = registry.Count();
  int32_t h = 0;
  const std::string& requestor = (mode & 1) != 0 ? pieces[0] : std::string();
  const kroStatus created = OcspReqCreate(requestor.empty() ? nullptr : requestor.data(),
                                          static_cast<int32_t>(requestor.size()), &h);
  if (created != KRO_OK) {
    if (h != -1 || registry.Count() != before) Fail("a refused create left a handle");
    return 0;
  }
  OcspReqAddCertRequest(h, &input);
  if ((mode & 2) != 0) OcspReqAddCertRequest(h, &input);
  const std::string tbs = Der(OcspReqGetTbsDer, h);
  if (tbs.empty()) Fail("no TBSRequest");
  const kroStatus signedStatus = OcspReqAddSignature(h, &input);
  if (signedStatus == KRO_OK) {
    items[ocspreq::kItemSerialNumber] =
        ByteString{static_cast<int32_t>(pieces[9].size()),
                   reinterpret_cast<unsigned char*>(pieces[9].data())};
    if (OcspReqAddCertRequest(h, &input) == KRO_OK) Fail("a certificate added after signing");
    if (OcspReqAddSignature(h, &input) == KRO_OK) Fail("a second signature");
    if (Der(OcspReqGetTbsDer, h) != tbs) Fail("the signed TBSRequest changed");
  }
  const std::string request = Der(OcspReqGetDer, h);
  if (request.size() < tbs.size()) Fail("the request is shorter than its TBSRequest");
  OcspReqRelease(h);
  if (registry.Count() != before) Fail("registry entries left behind");
  return 0;
}
