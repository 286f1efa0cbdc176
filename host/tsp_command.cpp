#include <cryptopp/sha.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "host/cert_reader.h"
#include "host/decoder_commands.h"
#include "host/loaded_decoder.h"
#include "modules/tsp-request/tsp_request_slots.h"

namespace krohost {

bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int TspRequestCommand(int argc, char** argv) {
  const Krnl::DecoderContract& layout = Krnl::kTspRequestContract;
  std::string modulePath = LoadedDecoder::DefaultModulePath(layout);
  if (argc >= 2 && std::strcmp(argv[0], "--module") == 0) {
    modulePath = argv[1];
    argc -= 2;
    argv += 2;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: kro-host tsp-request [--module PATH] FILE\n");
    return 2;
  }
  std::string bytes;
  if (!ReadWholeFile(argv[0], &bytes)) {
    std::fprintf(stderr, "kro-host: cannot read %s\n", argv[0]);
    return 2;
  }
  std::string error;
  auto module = LoadedDecoder::Load(layout, modulePath, &error);
  if (!module) {
    std::fprintf(stderr, "kro-host: %s\n", error.c_str());
    return 1;
  }
  std::string digest(CryptoPP::SHA256::DIGESTSIZE, '\0');
  CryptoPP::SHA256().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                                     reinterpret_cast<const CryptoPP::byte*>(bytes.data()),
                                     bytes.size());
  static const char kSha256[] = "2.16.840.1.101.3.4.2.1";
  static const char kCertReq[] = "TRUE";
  TspInputPair pairs[tsp::kInputFields] = {};
  pairs[tsp::kFieldHashAlgorithm] = {static_cast<int32_t>(std::strlen(kSha256)), kSha256};
  pairs[tsp::kFieldHashedMessage] = {static_cast<int32_t>(digest.size()), digest.data()};
  pairs[tsp::kFieldCertReq] = {4, kCertReq};
  const TimeStampReqInput input{0, pairs};
  int32_t handle = -1;
  kroStatus status = module->Slot<tsp::TspReqCreateFn>(tsp::kSlotCreate)(&input, &handle);
  if (status != KRO_OK) {
    std::fprintf(stderr, "TspReqCreate: %s\n", StatusName(status).c_str());
    return 1;
  }
  char* der = nullptr;
  int32_t length = 0;
  status = module->Slot<tsp::TspReqGetDerFn>(tsp::kSlotGetDer)(handle, &der, &length);
  module->Slot<tsp::TspReqReleaseFn>(tsp::kSlotRelease)(handle);
  if (status != KRO_OK) {
    std::fprintf(stderr, "TspReqGetDer: %s\n", StatusName(status).c_str());
    return 1;
  }
  const size_t written = std::fwrite(der, 1, static_cast<size_t>(length), stdout);
  std::free(der);
  return written == static_cast<size_t>(length) && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace krohost
