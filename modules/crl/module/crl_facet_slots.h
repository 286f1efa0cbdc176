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
#include "kernel/runtime/kro_status.h"

struct ByteString;
struct ByteStringList;
struct TextTuple;

namespace crl {

enum CrlSlot : size_t {
  kSlotInit = 0,
  kSlotGetProvider = 1,
  kSlotGetFormat = 2,
  kSlotCreate = 3,
  kSlotDecode = 4,
  kSlotDecodeLarge = 5,
  kSlotGetEncoded = 6,
  kSlotGetEncodedStr = 7,
  kSlotGetIssuerDer = 8,
  kSlotGetIssuerDerStr = 9,
  kSlotGetIssuerList = 10,
  kSlotGetNumber = 11,
  kSlotGetXmlWindow = 12,
  kSlotGetXmlWindowStr = 13,
  kSlotGetXmlForSerial = 14,
  kSlotGetXmlForSerialStr = 15,
  kSlotCheckSerial = 16,
  kSlotGetNumberInfo = 17,
  kSlotGetTbsDer = 18,
  kSlotGetTbsDerStr = 19,
  kSlotGetSignature = 20,
  kSlotGetSignatureStr = 21,
  kSlotGetThisUpdate = 22,
  kSlotGetThisUpdateStr = 23,
  kSlotGetThisUpdateDer = 24,
  kSlotGetNextUpdate = 25,
  kSlotGetNextUpdateStr = 26,
  kSlotGetAuthorityKeyId = 27,
  kSlotGetIdentity = 28,
  kSlotGetAuthorityKeyIdStr = 29,
  kSlotGetExtension = 30,
  kSlotRelease = 31,
};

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
