// The certificate module's FacetTable: 57 words at FacetBlock word 147
// (byte 588 of the 32-bit layout), one function per slot, each with the C
// calling convention and a kroStatus result. The module writes the table and
// the reference host calls through it; both use these indexes and types.
//
// Handles are 32-bit signed integers. "Bytes" outputs are a malloc'd buffer
// and its length, "text" outputs a malloc'd NUL-terminated copy and its
// length without terminator; every buffer belongs to the caller (free).
// Slots 38 to 56 are std::string twins of C slots: host and module share one
// build of the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/contract/host_words.h"
#include "kernel/runtime/kro_status.h"

struct ByteString;
struct ByteStringList;
struct TextTuple;

namespace x509 {

enum CertSlot : size_t {
  kSlotInit = 0,
  kSlotGetProvider = 1,
  kSlotGetFormat = 2,
  kSlotOpen = 3,
  kSlotDecode = 4,
  kSlotGetDer = 5,
  kSlotGetId = 6,
  kSlotGetWrapperOid = 7,
  kSlotGetSerialDer = 8,
  kSlotGetSerial = 9,
  kSlotGetIssuerDer = 10,
  kSlotGetCrlDpName = 11,
  kSlotGetValidityModel = 12,
  kSlotGetIssuerAttrs = 13,
  kSlotGetSubjectDer = 14,
  kSlotGetSubjectAttrs = 15,
  kSlotGetSubjectAltName = 16,
  kSlotGetXml = 17,
  kSlotGetTbsDer = 18,
  kSlotGetSignature = 19,
  kSlotGetKeyUsage = 20,
  kSlotGetSpkiDer = 21,
  kSlotGetPublicKey = 22,
  kSlotGetIssuerUid = 23,
  kSlotGetSubjectUid = 24,
  kSlotGetBasicConstraints = 25,
  kSlotGetCrlUrls = 26,
  kSlotGetOcspUrls = 27,
  kSlotClose = 28,
  kSlotGetVersion = 29,
  kSlotGetNotBefore = 30,
  kSlotGetNotAfter = 31,
  kSlotGetExtKeyUsage = 32,
  kSlotGetSubjectKeyId = 33,
  kSlotNotSupported34 = 34,
  kSlotNotSupported35 = 35,
  kSlotNotSupported36 = 36,
  kSlotGetExtension = 37,
  kSlotGetDerStr = 38,
  kSlotGetWrapperOidStr = 39,
  kSlotGetSerialDerStr = 40,
  kSlotGetSerialStr = 41,
  kSlotGetIssuerDerStr = 42,
  kSlotGetCrlDpNameStr = 43,
  kSlotGetSubjectDerStr = 44,  // subject before validity model: the reverse of 14 and 12
  kSlotGetValidityModelStr = 45,
  kSlotGetTbsDerStr = 46,
  kSlotGetSignatureStr = 47,
  kSlotGetKeyUsageStr = 48,
  kSlotGetSpkiDerStr = 49,
  kSlotGetIssuerUidStr = 50,
  kSlotGetSubjectUidStr = 51,
  kSlotGetVersionStr = 52,
  kSlotGetNotBeforeStr = 53,
  kSlotGetNotAfterStr = 54,
  kSlotGetSubjectKeyIdStr = 55,
  kSlotGetXmlStr = 56,
};

inline constexpr size_t kCertSlotCount = 57;
static_assert(kCertSlotCount == Krnl::kX509Slots);
static_assert(Krnl::kFacetBlockX509Word * 4 == 588);
static_assert((Krnl::kFacetBlockX509Word + kCertSlotCount) * 4 == 816);  // bytes 588-815

extern "C" {
// 3
typedef kroStatus (*CertOpenFn)(const char* data, int32_t length, int32_t* handle);
// 4, 28
typedef kroStatus (*CertHandleFn)(int32_t handle);
// 5, 7-12, 14, 18, 21, 23, 24, 29-31, 33
typedef kroStatus (*CertBytesFn)(int32_t handle, void** bytes, int32_t* length);
// 6
typedef kroStatus (*CertIdFn)(int32_t handle, int32_t* id);
// 13, 15, 16
typedef kroStatus (*CertNameListFn)(int32_t handle, TextTuple** list, int32_t* count);
// 17, 20
typedef kroStatus (*CertTextFn)(int32_t handle, char** text, int32_t* length);
// 19
typedef kroStatus (*CertSignatureFn)(int32_t handle, void** oid, int32_t* oidLength,
                                     void** signature, int32_t* signatureLength, void** spare,
                                     int32_t* spareLength);
// 22
typedef kroStatus (*CertPublicKeyFn)(int32_t handle, ByteStringList* out);
// 25
typedef kroStatus (*CertBasicConstraintsFn)(int32_t handle, int32_t* isCA, int32_t* selfIssued);
// 26, 27
typedef kroStatus (*CertUrlsFn)(int32_t handle, ByteString** items, int32_t* count);
// 32
typedef kroStatus (*CertExtKeyUsageFn)(int32_t handle, int32_t* critical, TextTuple** list,
                                       int32_t* count);
// 34-36: returns KRO_E_NOT_SUPPORTED and reads no argument.
typedef kroStatus (*CertNotSupportedFn)();
// 37
typedef kroStatus (*CertExtensionFn)(int32_t handle, const char* oid, ByteString** items,
                                     int32_t* count);
// 38-46, 48-56
typedef kroStatus (*CertStringFn)(int32_t handle, std::string* out);
// 47
typedef kroStatus (*CertSignatureStrFn)(int32_t handle, std::string* oid, std::string* signature,
                                        std::string* spare);
}

}  // namespace x509
