// The CRL module's FacetTable: 32 words at FacetBlock word 286 (byte 1144 of
// the 32-bit layout), one function per slot, each with the C calling
// convention and a kroStatus result. The module writes the table and the
// reference host calls through it; both use these indexes and types.
//
// Handles are 32-bit signed integers. "Bytes" outputs are a malloc'd buffer
// and its length, "text" outputs a malloc'd NUL-terminated copy and its
// length without terminator; every buffer belongs to the caller (free). The
// std::string forms are twins of C slots: host and module share one build of
// the standard library.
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

namespace crl {

inline constexpr size_t kCrlSlotCount = 32;
static_assert(kCrlSlotCount == Krnl::kCrlSlots);
static_assert(Krnl::kFacetBlockCrlWord * 4 == 1144);
static_assert((Krnl::kFacetBlockCrlWord + kCrlSlotCount) * 4 == 1272);  // bytes 1144-1271

// The limits of the limited decode (slot 5): elements above 10000 bytes
// below depth 2 stay undecoded.
inline constexpr unsigned kLargeDepthLimit = 2;
inline constexpr unsigned kLargeLengthLimit = 10000;

extern "C" {
// 3
typedef kroStatus (*CrlCreateFn)(const void* data, int32_t length, int32_t* handle);
// 4, 5, 31
typedef kroStatus (*CrlHandleFn)(int32_t handle);
// 6, 8, 18, 22, 25, 27
typedef kroStatus (*CrlBytesFn)(int32_t handle, void** bytes, int32_t* length);
// 7, 9, 11, 19, 23, 24, 26, 29
typedef kroStatus (*CrlStringFn)(int32_t handle, std::string* out);
// 10
typedef kroStatus (*CrlNameListFn)(int32_t handle, TextTuple** list, int32_t* count);
// 12
typedef kroStatus (*CrlXmlWindowFn)(int32_t handle, char** text, int32_t* length, uint32_t first,
                                    uint32_t last);
// 13
typedef kroStatus (*CrlXmlWindowStrFn)(int32_t handle, std::string* out, uint32_t first,
                                       uint32_t last);
// 14
typedef kroStatus (*CrlXmlSerialFn)(int32_t handle, char** text, int32_t* length,
                                    const char* serial, int32_t serialLength);
// 15
typedef kroStatus (*CrlXmlSerialStrFn)(int32_t handle, std::string* out, const char* serial,
                                       int32_t serialLength);
// 16
typedef kroStatus (*CrlCheckSerialFn)(int32_t handle, const char* issuerText, int32_t issuerLength,
                                      const char* serial, int32_t serialLength,
                                      ByteStringList* out);
// 17
typedef kroStatus (*CrlNumberInfoFn)(int32_t handle, ByteStringList* out);
// 20
typedef kroStatus (*CrlSignatureFn)(int32_t handle, void** algOid, int32_t* algOidLength,
                                    void** value, int32_t* valueLength, void** spare,
                                    int32_t* spareLength);
// 21
typedef kroStatus (*CrlSignatureStrFn)(int32_t handle, std::string* algOid, std::string* value,
                                       std::string* spare);
// 28
typedef kroStatus (*CrlIdentityFn)(int32_t handle, uint32_t* id);
// 30
typedef kroStatus (*CrlExtensionFn)(int32_t handle, const char* oidText, ByteString** list,
                                    int32_t* count);
}

}  // namespace crl

// The description of the table: every slot from 3 on, once, in slot order.
// The enum, the C declarations, the type checks, the table writer, the
// host's typed access and the tests' slot calls all come from it.
#define KRO_CRL_SLOTS(X)                                                        \
  X(3, Create, CrlCreate, ::crl::CrlCreateFn)                                   \
  X(4, Decode, CrlDecode, ::crl::CrlHandleFn)                                   \
  X(5, DecodeLarge, CrlDecodeLarge, ::crl::CrlHandleFn)                         \
  X(6, GetEncoded, CrlGetEncoded, ::crl::CrlBytesFn)                            \
  X(7, GetEncodedStr, CrlGetEncodedStr, ::crl::CrlStringFn)                     \
  X(8, GetIssuerDer, CrlGetIssuerDer, ::crl::CrlBytesFn)                        \
  X(9, GetIssuerDerStr, CrlGetIssuerDerStr, ::crl::CrlStringFn)                 \
  X(10, GetIssuerList, CrlGetIssuerList, ::crl::CrlNameListFn)                  \
  X(11, GetNumber, CrlGetNumber, ::crl::CrlStringFn)                            \
  X(12, GetXmlWindow, CrlGetXmlWindow, ::crl::CrlXmlWindowFn)                   \
  X(13, GetXmlWindowStr, CrlGetXmlWindowStr, ::crl::CrlXmlWindowStrFn)          \
  X(14, GetXmlForSerial, CrlGetXmlForSerial, ::crl::CrlXmlSerialFn)             \
  X(15, GetXmlForSerialStr, CrlGetXmlForSerialStr, ::crl::CrlXmlSerialStrFn)    \
  X(16, CheckSerial, CrlCheckSerial, ::crl::CrlCheckSerialFn)                   \
  X(17, GetNumberInfo, CrlGetNumberInfo, ::crl::CrlNumberInfoFn)                \
  X(18, GetTbsDer, CrlGetTbsDer, ::crl::CrlBytesFn)                             \
  X(19, GetTbsDerStr, CrlGetTbsDerStr, ::crl::CrlStringFn)                      \
  X(20, GetSignature, CrlGetSignature, ::crl::CrlSignatureFn)                   \
  X(21, GetSignatureStr, CrlGetSignatureStr, ::crl::CrlSignatureStrFn)          \
  X(22, GetThisUpdate, CrlGetThisUpdate, ::crl::CrlBytesFn)                     \
  X(23, GetThisUpdateStr, CrlGetThisUpdateStr, ::crl::CrlStringFn)              \
  X(24, GetThisUpdateDer, CrlGetThisUpdateDer, ::crl::CrlStringFn)              \
  X(25, GetNextUpdate, CrlGetNextUpdate, ::crl::CrlBytesFn)                     \
  X(26, GetNextUpdateStr, CrlGetNextUpdateStr, ::crl::CrlStringFn)              \
  X(27, GetAuthorityKeyId, CrlGetAuthorityKeyId, ::crl::CrlBytesFn)             \
  X(28, GetIdentity, CrlGetIdentity, ::crl::CrlIdentityFn)                      \
  X(29, GetAuthorityKeyIdStr, CrlGetAuthorityKeyIdStr, ::crl::CrlStringFn)      \
  X(30, GetExtension, CrlGetExtension, ::crl::CrlExtensionFn)                   \
  X(31, Release, CrlRelease, ::crl::CrlHandleFn)

KRO_CRL_SLOTS(KRO_SLOT_DECLARATION)

namespace crl {

enum CrlSlot : size_t {
  kSlotInit = Krnl::kSlotInit,
  kSlotGetProvider = Krnl::kSlotGetProvider,
  kSlotGetFormat = Krnl::kSlotGetFormat,
  KRO_CRL_SLOTS(KRO_SLOT_ENUMERATOR)
};

struct CrlSlots {
  KRO_SLOT_DESCRIPTION(KRO_CRL_SLOTS, Krnl::kCrlContract)
};

// The type of slot S, for the host and the tests.
template <size_t S>
using CrlSlotFn = Krnl::SlotFn<CrlSlots, S>;

}  // namespace crl
