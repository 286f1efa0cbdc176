// The slot functions of the certificate module's FacetTable (slots 3 to 56;
// slots 0 to 2 are the module's exports). Each has the C calling convention
// and the signature of its slot type in cert_facet_slots.h.
//
// Common frame of every slot that takes a handle:
//   1. reset the C outputs (NULL and 0) and refuse null outputs with
//      KRO_E_INVALID_ARG;
//   2. take the FacetLock;
//   3. look the handle's schema up: unknown, or opened but never decoded,
//      gives KRO_E_INVALID_ARG;
//   4. compute the value (partly decoded models answer from what they hold)
//      and hand it over;
//   5. release the FacetLock on every path. No exception crosses a slot.
// C buffers: an empty or absent value is KRO_E_INVALID_ARG. std::string
// twins: the output is cleared first, an empty or absent value is
// KRO_E_NO_VALUE.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

namespace x509 {

// Writes slots 3 to 56 through `set(slot, function)`.
template <class Setter>
void WriteCertSlots(const Setter& set);

}  // namespace x509

extern "C" {

kroStatus CertOpen(const char* data, int32_t length, int32_t* handle);
kroStatus CertDecode(int32_t handle);
kroStatus CertGetDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetId(int32_t handle, int32_t* id);
kroStatus CertGetWrapperOid(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetSerialDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetSerial(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetIssuerDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetCrlDpName(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetValidityModel(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetIssuerAttrs(int32_t handle, TextTuple** list, int32_t* count);
kroStatus CertGetSubjectDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetSubjectAttrs(int32_t handle, TextTuple** list, int32_t* count);
kroStatus CertGetSubjectAltName(int32_t handle, TextTuple** list, int32_t* count);
kroStatus CertGetXml(int32_t handle, char** text, int32_t* length);
kroStatus CertGetTbsDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetSignature(int32_t handle, void** oid, int32_t* oidLength, void** signature,
                           int32_t* signatureLength, void** spare, int32_t* spareLength);
kroStatus CertGetKeyUsage(int32_t handle, char** text, int32_t* length);
kroStatus CertGetSpkiDer(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetPublicKey(int32_t handle, ByteStringList* out);
kroStatus CertGetIssuerUid(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetSubjectUid(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetBasicConstraints(int32_t handle, int32_t* isCA, int32_t* selfIssued);
kroStatus CertGetCrlUrls(int32_t handle, ByteString** items, int32_t* count);
kroStatus CertGetOcspUrls(int32_t handle, ByteString** items, int32_t* count);
kroStatus CertClose(int32_t handle);
kroStatus CertGetVersion(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetNotBefore(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetNotAfter(int32_t handle, void** bytes, int32_t* length);
kroStatus CertGetExtKeyUsage(int32_t handle, int32_t* critical, TextTuple** list, int32_t* count);
kroStatus CertGetSubjectKeyId(int32_t handle, void** bytes, int32_t* length);
kroStatus FacetNotSupported();
kroStatus CertGetExtension(int32_t handle, const char* oid, ByteString** items, int32_t* count);

kroStatus CertGetDerStr(int32_t handle, std::string* out);
kroStatus CertGetWrapperOidStr(int32_t handle, std::string* out);
kroStatus CertGetSerialDerStr(int32_t handle, std::string* out);
kroStatus CertGetSerialStr(int32_t handle, std::string* out);
kroStatus CertGetIssuerDerStr(int32_t handle, std::string* out);
kroStatus CertGetCrlDpNameStr(int32_t handle, std::string* out);
kroStatus CertGetSubjectDerStr(int32_t handle, std::string* out);
kroStatus CertGetValidityModelStr(int32_t handle, std::string* out);
kroStatus CertGetTbsDerStr(int32_t handle, std::string* out);
kroStatus CertGetSignatureStr(int32_t handle, std::string* oid, std::string* signature,
                              std::string* spare);
kroStatus CertGetKeyUsageStr(int32_t handle, std::string* out);
kroStatus CertGetSpkiDerStr(int32_t handle, std::string* out);
kroStatus CertGetIssuerUidStr(int32_t handle, std::string* out);
kroStatus CertGetSubjectUidStr(int32_t handle, std::string* out);
kroStatus CertGetVersionStr(int32_t handle, std::string* out);
kroStatus CertGetNotBeforeStr(int32_t handle, std::string* out);
kroStatus CertGetNotAfterStr(int32_t handle, std::string* out);
kroStatus CertGetSubjectKeyIdStr(int32_t handle, std::string* out);
kroStatus CertGetXmlStr(int32_t handle, std::string* out);

}  // extern "C"

namespace x509 {

template <class Setter>
void WriteCertSlots(const Setter& set) {
  set(3, &CertOpen);
  set(4, &CertDecode);
  set(5, &CertGetDer);
  set(6, &CertGetId);
  set(7, &CertGetWrapperOid);
  set(8, &CertGetSerialDer);
  set(9, &CertGetSerial);
  set(10, &CertGetIssuerDer);
  set(11, &CertGetCrlDpName);
  set(12, &CertGetValidityModel);
  set(13, &CertGetIssuerAttrs);
  set(14, &CertGetSubjectDer);
  set(15, &CertGetSubjectAttrs);
  set(16, &CertGetSubjectAltName);
  set(17, &CertGetXml);
  set(18, &CertGetTbsDer);
  set(19, &CertGetSignature);
  set(20, &CertGetKeyUsage);
  set(21, &CertGetSpkiDer);
  set(22, &CertGetPublicKey);
  set(23, &CertGetIssuerUid);
  set(24, &CertGetSubjectUid);
  set(25, &CertGetBasicConstraints);
  set(26, &CertGetCrlUrls);
  set(27, &CertGetOcspUrls);
  set(28, &CertClose);
  set(29, &CertGetVersion);
  set(30, &CertGetNotBefore);
  set(31, &CertGetNotAfter);
  set(32, &CertGetExtKeyUsage);
  set(33, &CertGetSubjectKeyId);
  set(34, &FacetNotSupported);
  set(35, &FacetNotSupported);
  set(36, &FacetNotSupported);
  set(37, &CertGetExtension);
  set(38, &CertGetDerStr);
  set(39, &CertGetWrapperOidStr);
  set(40, &CertGetSerialDerStr);
  set(41, &CertGetSerialStr);
  set(42, &CertGetIssuerDerStr);
  set(43, &CertGetCrlDpNameStr);
  set(44, &CertGetSubjectDerStr);
  set(45, &CertGetValidityModelStr);
  set(46, &CertGetTbsDerStr);
  set(47, &CertGetSignatureStr);
  set(48, &CertGetKeyUsageStr);
  set(49, &CertGetSpkiDerStr);
  set(50, &CertGetIssuerUidStr);
  set(51, &CertGetSubjectUidStr);
  set(52, &CertGetVersionStr);
  set(53, &CertGetNotBeforeStr);
  set(54, &CertGetNotAfterStr);
  set(55, &CertGetSubjectKeyIdStr);
  set(56, &CertGetXmlStr);
}

}  // namespace x509
