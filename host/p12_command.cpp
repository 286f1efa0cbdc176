#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/cert_reader.h"
#include "host/decoder_commands.h"
#include "host/loaded_decoder.h"
#include "kernel/asn1/text_codecs.h"
#include "modules/pkcs12/facet/p12_slots.h"
#include "platform/text/utf16.h"

namespace krohost {

namespace {

void PrintPem(const char* label, const std::string& der) {
  std::string body;
  CryptoPP::StringSource source(der, true,
                                new CryptoPP::Base64Encoder(new CryptoPP::StringSink(body), true, 64));
  std::printf("-----BEGIN %s-----\n%s-----END %s-----\n", label, body.c_str(), label);
}

std::string Item(const ByteString& item) {
  return item.bytes != nullptr && item.length > 0
             ? std::string(reinterpret_cast<const char*>(item.bytes), static_cast<size_t>(item.length))
             : std::string();
}

// The password as RFC 7292 B.1 wants it: BMPString, big-endian, with the
// 00 00 terminator.
std::string BmpPassword(const char* text) {
  std::vector<char16_t> wide;
  Utf8ToWide(text, &wide);
  std::string out;
  for (const char16_t c : wide) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

void WipeAndFree(void* bytes, int32_t length) {
  if (bytes != nullptr && length > 0) std::memset(bytes, 0, static_cast<size_t>(length));
  std::free(bytes);
}

}  // namespace

int P12Command(int argc, char** argv) {
  DecoderCommandInput in;
  if (const int code = PrepareDecoderCommand(Krnl::kPkcs12Contract, argc, argv, 2,
                                             "kro-host p12 [--module PATH] FILE PASSWORD", &in)) {
    return code;
  }
  const std::string& bytes = in.fileBytes;
  const auto& module = in.module;
  int32_t handle = -1;
  kroStatus status = module->Slot<p12::P12LoadFn>(p12::kSlotLoad)(
      bytes.data(), static_cast<int32_t>(bytes.size()), &handle);
  if (status != KRO_OK) {
    std::printf("P12Load: %s\n", StatusName(status).c_str());
    return 1;
  }
  std::string password = BmpPassword(in.operands[1].c_str());
  status = module->Slot<p12::P12DecodeFn>(p12::kSlotDecode)(
      handle, password.data(), static_cast<int32_t>(password.size()));
  std::memset(password.data(), 0, password.size());
  if (status != KRO_OK) {
    std::printf("P12Decode: %s\n", StatusName(status).c_str());
    module->Slot<p12::P12HandleFn>(p12::kSlotRelease)(handle);
    return 1;
  }
  ByteStringList* keys = nullptr;
  int32_t keyCount = 0;
  status = module->Slot<p12::P12GetKeysFn>(p12::kSlotGetKeys)(handle, &keys, &keyCount);
  std::printf("keys: %d (%s)\n", keyCount, StatusName(status).c_str());
  for (int32_t k = 0; k < keyCount; ++k) {
    const ByteStringList& key = keys[k];
    std::printf("key %d\n", k + 1);
    if (key.count == static_cast<int32_t>(p12::kKeyItems)) {
      std::printf("  algorithm    %s\n", Item(key.items[p12::kKeyItemAlgorithm]).c_str());
      std::printf("  local key id %s\n", Krnl::HexText(Item(key.items[p12::kKeyItemLocalKeyId])).c_str());
      std::printf("  key usage    %s\n", Item(key.items[p12::kKeyItemKeyUsage]).c_str());
      std::string pkcs8 = Item(key.items[p12::kKeyItemPrivateKeyInfo]);
      PrintPem("PRIVATE KEY", pkcs8);
      std::memset(pkcs8.data(), 0, pkcs8.size());
      const std::string cert = Item(key.items[p12::kKeyItemCertificate]);
      if (!cert.empty()) PrintPem("CERTIFICATE", cert);
    }
    for (int32_t i = 0; i < key.count; ++i) WipeAndFree(key.items[i].bytes, key.items[i].length);
    std::free(key.items);
  }
  std::free(keys);
  ByteString* certs = nullptr;
  int32_t certCount = 0;
  status = module->Slot<p12::P12ListFn>(p12::kSlotGetUnpairedCerts)(handle, &certs, &certCount);
  std::printf("unpaired certificates: %d (%s)\n", certCount, StatusName(status).c_str());
  for (int32_t i = 0; i < certCount; ++i) {
    PrintPem("CERTIFICATE", Item(certs[i]));
    std::free(certs[i].bytes);
  }
  std::free(certs);
  module->Slot<p12::P12HandleFn>(p12::kSlotRelease)(handle);
  return 0;
}

}  // namespace krohost
