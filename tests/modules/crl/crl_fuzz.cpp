// Fuzz target of the CRL module: open, both decodes, every query slot, the
// XML windows and the serial checks over arbitrary input, in process. Every
// result buffer is released, so leaks show; the handle is released at the end.
//
// The first input byte chooses the decode order (plain, limited, both) and a
// serial; the rest is the CRL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/crl_facet_slots.h"

namespace {

void FreeList(ByteStringList& list) {
  for (int32_t i = 0; list.items != nullptr && i < list.count; ++i) std::free(list.items[i].bytes);
  std::free(list.items);
  list = ByteStringList{0, nullptr};
}

using BytesSlot = kroStatus (*)(int32_t, void**, int32_t*);
using TwinSlot = kroStatus (*)(int32_t, std::string*);

constexpr BytesSlot kBytesSlots[] = {CrlGetEncoded,   CrlGetIssuerDer,  CrlGetTbsDer,
                                     CrlGetThisUpdate, CrlGetNextUpdate, CrlGetAuthorityKeyId};
constexpr TwinSlot kTwinSlots[] = {CrlGetEncodedStr,    CrlGetIssuerDerStr,  CrlGetNumber,
                                   CrlGetTbsDerStr,     CrlGetThisUpdateStr, CrlGetThisUpdateDer,
                                   CrlGetNextUpdateStr, CrlGetAuthorityKeyIdStr};
constexpr const char* kExtensionOids[] = {"2.5.29.20", "2.5.29.27", "2.5.29.28", "2.5.29.35", ""};

void QueryEverything(int32_t h, const std::string& serial) {
  void* bytes = nullptr;
  int32_t length = 0;
  for (const BytesSlot slot : kBytesSlots) {
    slot(h, &bytes, &length);
    std::free(bytes);
  }
  std::string text;
  for (const TwinSlot slot : kTwinSlots) slot(h, &text);

  TextTuple* names = nullptr;
  int32_t count = 0;
  if (CrlGetIssuerList(h, &names, &count) == KRO_OK) {
    for (int32_t i = 0; i < count; ++i) {
      for (int32_t k = 0; k < names[i].count; ++k) std::free(names[i].strings[k]);
      std::free(names[i].strings);
    }
    std::free(names);
  }

  char* chars = nullptr;
  for (const auto& [first, last] : {std::pair<uint32_t, uint32_t>{0, 0xFFFFFFFFu},
                                    {0xFFFFFFFFu, 0xFFFFFFFFu},
                                    {3, 5}}) {
    CrlGetXmlWindow(h, &chars, &length, first, last);
    std::free(chars);
    CrlGetXmlWindowStr(h, &text, first, last);
  }
  CrlGetXmlForSerial(h, &chars, &length, serial.data(), static_cast<int32_t>(serial.size()));
  std::free(chars);
  CrlGetXmlForSerialStr(h, &text, serial.data(), static_cast<int32_t>(serial.size()));

  ByteStringList list{0, nullptr};
  CrlGetNumberInfo(h, &list);
  FreeList(list);
  // The issuer text the module would build is not known here: ask with an
  // empty one and with the issuer's own encoding as text.
  std::string issuer;
  CrlGetIssuerDerStr(h, &issuer);
  for (const std::string& text2 : {std::string(), issuer}) {
    CrlCheckSerial(h, text2.data(), static_cast<int32_t>(text2.size()), serial.data(),
                   static_cast<int32_t>(serial.size()), &list);
    FreeList(list);
  }

  void* oid = nullptr;
  void* value = nullptr;
  void* spare = nullptr;
  int32_t a = 0, b = 0, c = 0;
  CrlGetSignature(h, &oid, &a, &value, &b, &spare, &c);
  std::free(oid);
  std::free(value);
  std::free(spare);
  std::string s1, s2, s3;
  CrlGetSignatureStr(h, &s1, &s2, &s3);
  uint32_t id = 0;
  CrlGetIdentity(h, &id);
  for (const char* extension : kExtensionOids) {
    ByteString* items = nullptr;
    if (CrlGetExtension(h, extension, &items, &count) == KRO_OK) {
      for (int32_t i = 0; i < count; ++i) std::free(items[i].bytes);
      std::free(items);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t mode = data[0];
  const std::string serial(1, static_cast<char>(mode));
  int32_t h = -1;
  if (CrlCreate(data + 1, static_cast<int32_t>(size - 1), &h) != KRO_OK) return 0;
  switch (mode % 3) {
    case 0:
      CrlDecode(h);
      break;
    case 1:
      CrlDecodeLarge(h);
      break;
    default:
      CrlDecodeLarge(h);
      QueryEverything(h, serial);
      CrlDecode(h);
      break;
  }
  QueryEverything(h, serial);
  CrlRelease(h);
  return 0;
}
