// The slot functions of the CRL module's FacetTable (slots 3 to 31; slots 0
// to 2 are the module's exports). Each has the C calling convention and the
// signature of its slot type in crl_facet_slots.h.
//
// Frame of every slot that takes a handle: reset the outputs and refuse null
// outputs with KRO_E_INVALID_ARG; look the handle's schema up under the
// registry lock (unknown, or opened but never decoded: KRO_E_INVALID_ARG,
// KRO_E_NO_VALUE for slot 7); compute the value from the record (a partly
// decoded record answers from what it holds) and hand it over. No exception
// crosses a slot. C buffers: an empty or absent value is KRO_E_INVALID_ARG;
// std::string twins: cleared first, then the value.
//
// The module takes no lock of its own: the registry operations and the C
// copies lock themselves. The host does not decode or release a handle while
// another thread queries it; different handles may be used from different
// threads.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

namespace crl {

// Writes slots 3 to 31 through `set(slot, function)`.
template <class Setter>
void WriteCrlSlots(const Setter& set);

}  // namespace crl

extern "C" {

kroStatus CrlCreate(const void* data, int32_t length, int32_t* handle);
kroStatus CrlDecode(int32_t handle);
kroStatus CrlDecodeLarge(int32_t handle);
kroStatus CrlGetEncoded(int32_t handle, void** bytes, int32_t* length);
kroStatus CrlGetEncodedStr(int32_t handle, std::string* out);
kroStatus CrlGetIssuerDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CrlGetIssuerDerStr(int32_t handle, std::string* out);
kroStatus CrlGetIssuerList(int32_t handle, TextTuple** list, int32_t* count);
kroStatus CrlGetNumber(int32_t handle, std::string* out);
kroStatus CrlGetXmlWindow(int32_t handle, char** text, int32_t* length, uint32_t first,
                          uint32_t last);
kroStatus CrlGetXmlWindowStr(int32_t handle, std::string* out, uint32_t first, uint32_t last);
kroStatus CrlGetXmlForSerial(int32_t handle, char** text, int32_t* length, const char* serial,
                             int32_t serialLength);
kroStatus CrlGetXmlForSerialStr(int32_t handle, std::string* out, const char* serial,
                                int32_t serialLength);
kroStatus CrlCheckSerial(int32_t handle, const char* issuerText, int32_t issuerLength,
                         const char* serial, int32_t serialLength, ByteStringList* out);
kroStatus CrlGetNumberInfo(int32_t handle, ByteStringList* out);
kroStatus CrlGetTbsDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CrlGetTbsDerStr(int32_t handle, std::string* out);
kroStatus CrlGetSignature(int32_t handle, void** algOid, int32_t* algOidLength, void** value,
                          int32_t* valueLength, void** spare, int32_t* spareLength);
kroStatus CrlGetSignatureStr(int32_t handle, std::string* algOid, std::string* value,
                             std::string* spare);
kroStatus CrlGetThisUpdate(int32_t handle, void** bytes, int32_t* length);
kroStatus CrlGetThisUpdateStr(int32_t handle, std::string* out);
kroStatus CrlGetThisUpdateDer(int32_t handle, std::string* out);
kroStatus CrlGetNextUpdate(int32_t handle, void** bytes, int32_t* length);
kroStatus CrlGetNextUpdateStr(int32_t handle, std::string* out);
kroStatus CrlGetAuthorityKeyId(int32_t handle, void** bytes, int32_t* length);
kroStatus CrlGetIdentity(int32_t handle, uint32_t* id);
kroStatus CrlGetAuthorityKeyIdStr(int32_t handle, std::string* out);
kroStatus CrlGetExtension(int32_t handle, const char* oidText, ByteString** list, int32_t* count);
kroStatus CrlRelease(int32_t handle);

}  // extern "C"

namespace crl {

template <class Setter>
void WriteCrlSlots(const Setter& set) {
  set(3, &CrlCreate);
  set(4, &CrlDecode);
  set(5, &CrlDecodeLarge);
  set(6, &CrlGetEncoded);
  set(7, &CrlGetEncodedStr);
  set(8, &CrlGetIssuerDer);
  set(9, &CrlGetIssuerDerStr);
  set(10, &CrlGetIssuerList);
  set(11, &CrlGetNumber);
  set(12, &CrlGetXmlWindow);
  set(13, &CrlGetXmlWindowStr);
  set(14, &CrlGetXmlForSerial);
  set(15, &CrlGetXmlForSerialStr);
  set(16, &CrlCheckSerial);
  set(17, &CrlGetNumberInfo);
  set(18, &CrlGetTbsDer);
  set(19, &CrlGetTbsDerStr);
  set(20, &CrlGetSignature);
  set(21, &CrlGetSignatureStr);
  set(22, &CrlGetThisUpdate);
  set(23, &CrlGetThisUpdateStr);
  set(24, &CrlGetThisUpdateDer);
  set(25, &CrlGetNextUpdate);
  set(26, &CrlGetNextUpdateStr);
  set(27, &CrlGetAuthorityKeyId);
  set(28, &CrlGetIdentity);
  set(29, &CrlGetAuthorityKeyIdStr);
  set(30, &CrlGetExtension);
  set(31, &CrlRelease);
}

}  // namespace crl
