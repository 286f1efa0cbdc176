// Fuzz target of the certificate module: open, decode, every query slot of
// the FacetTable and the XML over arbitrary input, in process. Every result
// buffer is released, so leaks show; the handle is closed at the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modules/x509/module/cert_facet.h"
#include "modules/x509/module/cert_facet_slots.h"

namespace {

// Frees each tuple's strings, then its string array, then the list itself. A null list only
// reaches std::free(nullptr), which does nothing.
void FreeTuples(TextTuple* list, int32_t count) {
  for (int32_t i = 0; list != nullptr && i < count; ++i) {
    for (int32_t k = 0; k < list[i].count; ++k) std::free(list[i].strings[k]);
    std::free(list[i].strings);
  }
  std::free(list);
}

// Frees each item's bytes, then the item array.
void FreeItems(ByteString* items, int32_t count) {
  for (int32_t i = 0; items != nullptr && i < count; ++i) std::free(items[i].bytes);
  std::free(items);
}

using BytesSlot = kroStatus (*)(int32_t, void**, int32_t*);
using TwinSlot = kroStatus (*)(int32_t, std::string*);

// These are the C bytes slots queried on every pass; each answer buffer is freed straight after
// its call.
constexpr BytesSlot kBytesSlots[] = {
    CertGetDer,       CertGetWrapperOid, CertGetSerialDer,     CertGetSerial,
    CertGetIssuerDer, CertGetCrlDpName,  CertGetValidityModel, CertGetSubjectDer,
    CertGetTbsDer,    CertGetSpkiDer,    CertGetIssuerUid,     CertGetSubjectUid,
    CertGetVersion,   CertGetNotBefore,  CertGetNotAfter,      CertGetSubjectKeyId,
};
// All the std::string twins write into one string, so their answers need no releasing.
constexpr TwinSlot kTwinSlots[] = {
    CertGetDerStr,          CertGetWrapperOidStr, CertGetSerialDerStr,  CertGetSerialStr,
    CertGetIssuerDerStr,    CertGetCrlDpNameStr,  CertGetSubjectDerStr, CertGetValidityModelStr,
    CertGetTbsDerStr,       CertGetKeyUsageStr,   CertGetSpkiDerStr,    CertGetIssuerUidStr,
    CertGetSubjectUidStr,   CertGetVersionStr,    CertGetNotBeforeStr,  CertGetNotAfterStr,
    CertGetSubjectKeyIdStr, CertGetXmlStr,
};
// These OIDs are passed to CertGetExtension on every pass; the last one is empty text.
constexpr const char* kExtensionOids[] = {"2.5.29.14", "2.5.29.15",         "2.5.29.17",
                                          "2.5.29.31", "1.3.6.1.5.5.7.1.1", ""};

// Calls every query once on h and ignores each status, except that lists are freed only after
// KRO_OK, when their counts were written. It ends with FacetNotSupported, so the shared
// not-supported slot is reached too.
void QueryEverything(int32_t h) {
  void* bytes = nullptr;
  int32_t length = 0;
  for (const BytesSlot slot : kBytesSlots) {
    slot(h, &bytes, &length);
    std::free(bytes);
  }
  std::string text;
  for (const TwinSlot slot : kTwinSlots) slot(h, &text);
  std::string oid;
  std::string spare;
  CertGetSignatureStr(h, &oid, &text, &spare);

  int32_t id = 0;
  CertGetId(h, &id);
  char* chars = nullptr;
  CertGetXml(h, &chars, &length);
  std::free(chars);
  CertGetKeyUsage(h, &chars, &length);
  std::free(chars);

  TextTuple* list = nullptr;
  int32_t count = 0;
  for (const auto slot : {CertGetIssuerAttrs, CertGetSubjectAttrs, CertGetSubjectAltName}) {
    if (slot(h, &list, &count) == KRO_OK) FreeTuples(list, count);
  }
  int32_t critical = 0;
  if (CertGetExtKeyUsage(h, &critical, &list, &count) == KRO_OK) FreeTuples(list, count);

  void* sigOid = nullptr;
  void* signature = nullptr;
  void* spareBytes = nullptr;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  CertGetSignature(h, &sigOid, &a, &signature, &b, &spareBytes, &c);
  std::free(sigOid);
  std::free(signature);
  std::free(spareBytes);

  ByteStringList key{0, nullptr};
  if (CertGetPublicKey(h, &key) == KRO_OK) FreeItems(key.items, key.count);
  int32_t isCA = 0;
  int32_t selfIssued = 0;
  CertGetBasicConstraints(h, &isCA, &selfIssued);

  ByteString* items = nullptr;
  for (const auto slot : {CertGetCrlUrls, CertGetOcspUrls}) {
    if (slot(h, &items, &count) == KRO_OK) FreeItems(items, count);
  }
  for (const char* extension : kExtensionOids) {
    if (CertGetExtension(h, extension, &items, &count) == KRO_OK) FreeItems(items, count);
  }
  FacetNotSupported();
}

}  // namespace

// Inputs over 1 << 20 bytes (1048576) are skipped, which keeps the size within the int32_t that
// CertOpen takes. A failed open ends the run, because there is no handle to query.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  int32_t h = -1;
  if (CertOpen(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), &h) != KRO_OK) {
    return 0;
  }
  QueryEverything(h);  // opened, not decoded
  CertDecode(h);
  QueryEverything(h);  // decoded, or partly decoded
  CertDecode(h);       // a second decode replaces the model
  QueryEverything(h);
  CertClose(h);
  QueryEverything(h);  // closed
  return 0;
}
