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
#include "kernel/contract/slot_table.h"
#include "kernel/runtime/kro_status.h"

struct ByteString;
struct ByteStringList;
struct TextTuple;

namespace x509 {

inline constexpr size_t kCertSlotCount = 57;
static_assert(kCertSlotCount == Krnl::kX509Slots);
static_assert(Krnl::kFacetBlockX509Word * 4 == 588);
static_assert((Krnl::kFacetBlockX509Word + kCertSlotCount) * 4 == 816);  // bytes 588-815

// Largest input slot 3 (CertOpen) takes (1 MiB; real certificates are under
// 64 KiB). Anything larger is KRO_E_INVALID_ARG before it is loaded, so one
// call cannot hold the FacetLock for the parse of an arbitrarily large input.
inline constexpr int32_t kMaxCertificateInput = 1 << 20;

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

// The description of the table: every slot from 3 on, once, in slot order.
// The enum, the C declarations, the type checks, the table writer, the
// host's typed access and the tests' slot calls all come from it.
#define KRO_CERT_SLOTS(X)                                                      \
  X(3, Open, CertOpen, ::x509::CertOpenFn)                                     \
  X(4, Decode, CertDecode, ::x509::CertHandleFn)                               \
  X(5, GetDer, CertGetDer, ::x509::CertBytesFn)                                \
  X(6, GetId, CertGetId, ::x509::CertIdFn)                                     \
  X(7, GetWrapperOid, CertGetWrapperOid, ::x509::CertBytesFn)                  \
  X(8, GetSerialDer, CertGetSerialDer, ::x509::CertBytesFn)                    \
  X(9, GetSerial, CertGetSerial, ::x509::CertBytesFn)                          \
  X(10, GetIssuerDer, CertGetIssuerDer, ::x509::CertBytesFn)                   \
  X(11, GetCrlDpName, CertGetCrlDpName, ::x509::CertBytesFn)                   \
  X(12, GetValidityModel, CertGetValidityModel, ::x509::CertBytesFn)           \
  X(13, GetIssuerAttrs, CertGetIssuerAttrs, ::x509::CertNameListFn)            \
  X(14, GetSubjectDer, CertGetSubjectDer, ::x509::CertBytesFn)                 \
  X(15, GetSubjectAttrs, CertGetSubjectAttrs, ::x509::CertNameListFn)          \
  X(16, GetSubjectAltName, CertGetSubjectAltName, ::x509::CertNameListFn)      \
  X(17, GetXml, CertGetXml, ::x509::CertTextFn)                                \
  X(18, GetTbsDer, CertGetTbsDer, ::x509::CertBytesFn)                         \
  X(19, GetSignature, CertGetSignature, ::x509::CertSignatureFn)               \
  X(20, GetKeyUsage, CertGetKeyUsage, ::x509::CertTextFn)                      \
  X(21, GetSpkiDer, CertGetSpkiDer, ::x509::CertBytesFn)                       \
  X(22, GetPublicKey, CertGetPublicKey, ::x509::CertPublicKeyFn)               \
  X(23, GetIssuerUid, CertGetIssuerUid, ::x509::CertBytesFn)                   \
  X(24, GetSubjectUid, CertGetSubjectUid, ::x509::CertBytesFn)                 \
  X(25, GetBasicConstraints, CertGetBasicConstraints,                          \
    ::x509::CertBasicConstraintsFn)                                            \
  X(26, GetCrlUrls, CertGetCrlUrls, ::x509::CertUrlsFn)                        \
  X(27, GetOcspUrls, CertGetOcspUrls, ::x509::CertUrlsFn)                      \
  X(28, Close, CertClose, ::x509::CertHandleFn)                                \
  X(29, GetVersion, CertGetVersion, ::x509::CertBytesFn)                       \
  X(30, GetNotBefore, CertGetNotBefore, ::x509::CertBytesFn)                   \
  X(31, GetNotAfter, CertGetNotAfter, ::x509::CertBytesFn)                     \
  X(32, GetExtKeyUsage, CertGetExtKeyUsage, ::x509::CertExtKeyUsageFn)         \
  X(33, GetSubjectKeyId, CertGetSubjectKeyId, ::x509::CertBytesFn)             \
  X(34, NotSupported34, FacetNotSupported, ::x509::CertNotSupportedFn)         \
  X(35, NotSupported35, FacetNotSupported, ::x509::CertNotSupportedFn)         \
  X(36, NotSupported36, FacetNotSupported, ::x509::CertNotSupportedFn)         \
  X(37, GetExtension, CertGetExtension, ::x509::CertExtensionFn)               \
  X(38, GetDerStr, CertGetDerStr, ::x509::CertStringFn)                        \
  X(39, GetWrapperOidStr, CertGetWrapperOidStr, ::x509::CertStringFn)          \
  X(40, GetSerialDerStr, CertGetSerialDerStr, ::x509::CertStringFn)            \
  X(41, GetSerialStr, CertGetSerialStr, ::x509::CertStringFn)                  \
  X(42, GetIssuerDerStr, CertGetIssuerDerStr, ::x509::CertStringFn)            \
  X(43, GetCrlDpNameStr, CertGetCrlDpNameStr, ::x509::CertStringFn)            \
  /* subject before validity model: the reverse of 14 and 12 */                \
  X(44, GetSubjectDerStr, CertGetSubjectDerStr, ::x509::CertStringFn)          \
  X(45, GetValidityModelStr, CertGetValidityModelStr, ::x509::CertStringFn)    \
  X(46, GetTbsDerStr, CertGetTbsDerStr, ::x509::CertStringFn)                  \
  X(47, GetSignatureStr, CertGetSignatureStr, ::x509::CertSignatureStrFn)      \
  X(48, GetKeyUsageStr, CertGetKeyUsageStr, ::x509::CertStringFn)              \
  X(49, GetSpkiDerStr, CertGetSpkiDerStr, ::x509::CertStringFn)                \
  X(50, GetIssuerUidStr, CertGetIssuerUidStr, ::x509::CertStringFn)            \
  X(51, GetSubjectUidStr, CertGetSubjectUidStr, ::x509::CertStringFn)          \
  X(52, GetVersionStr, CertGetVersionStr, ::x509::CertStringFn)                \
  X(53, GetNotBeforeStr, CertGetNotBeforeStr, ::x509::CertStringFn)            \
  X(54, GetNotAfterStr, CertGetNotAfterStr, ::x509::CertStringFn)              \
  X(55, GetSubjectKeyIdStr, CertGetSubjectKeyIdStr, ::x509::CertStringFn)      \
  X(56, GetXmlStr, CertGetXmlStr, ::x509::CertStringFn)

KRO_CERT_SLOTS(KRO_SLOT_DECLARATION)

namespace x509 {

enum CertSlot : size_t {
  kSlotInit = Krnl::kSlotInit,
  kSlotGetProvider = Krnl::kSlotGetProvider,
  kSlotGetFormat = Krnl::kSlotGetFormat,
  KRO_CERT_SLOTS(KRO_SLOT_ENUMERATOR)
};

struct CertSlots {
  KRO_SLOT_DESCRIPTION(KRO_CERT_SLOTS, Krnl::kX509Contract)
};

// The type of slot S, for the host and the tests.
template <size_t S>
using CertSlotFn = Krnl::SlotFn<CertSlots, S>;

}  // namespace x509
