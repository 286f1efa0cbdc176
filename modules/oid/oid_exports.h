// The C interface of the OID registry kroObjIdRegistry.ols: its eleven
// exports (C calling convention, bound by name), their function types, and
// the request record of kroOIDMgr_Sig2NameInfo. The module and the reference
// host both use it.
//
// Every text or byte result is a malloc'd copy that the caller releases with
// free; results other than provider and format texts carry no terminator and
// come with their length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/host_words.h"
#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"

namespace oidreg {

// The request of kroOIDMgr_Sig2NameInfo, by the word rule. Word 1 points to
// the request's parameters, (32-bit length, pointer) pairs laid out as
// ByteString: pair 1 is the digest name, pair 2 the signature-algorithm name.
// The module reads nothing else of the record.
inline constexpr size_t kSigRequestParametersWord = 1;
inline constexpr size_t kSigRequestWords = 2;
static_assert(kSigRequestParametersWord * 4 == 4);
inline constexpr size_t kSigParamDigestName = 1;
inline constexpr size_t kSigParamSignatureName = 2;

}  // namespace oidreg

extern "C" {

struct SignatureNameRequest {
  Krnl::HostWord words[oidreg::kSigRequestWords];
};

}  // extern "C"

// On 32-bit builds the parameters pointer is the record's second 32-bit word.
#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(SignatureNameRequest, words) +
                  oidreg::kSigRequestParametersWord * sizeof(Krnl::HostWord) ==
              4);
static_assert(sizeof(ByteString) * oidreg::kSigParamSignatureName == 16);
#endif

namespace oidreg {

using EncodeOidFn = kroStatus (*)(const char* dotted, int32_t length, void** der,
                                  int32_t* derLength);
using GetDotNotationFn = kroStatus (*)(const void* der, int32_t length, void** text,
                                       int32_t* textLength);
using GetIdentityFn = kroStatus (*)(char** text, int32_t* length);
using GetOidFn = kroStatus (*)(const char* name, int32_t length, void** oid, int32_t* oidLength);
using GetValueFn = kroStatus (*)(const char* oid, int32_t length, void** provider,
                                 int32_t* providerLength, void** name, int32_t* nameLength);
using InitFn = kroStatus (*)();
using Oid2NameInfoFn = kroStatus (*)();
using LookupFn = kroStatus (*)(const char* text, int32_t length, void** out, int32_t* outLength);
using Sig2NameInfoFn = kroStatus (*)(const SignatureNameRequest* in, ByteString** oids,
                                     int32_t* oidCount, ByteStringList* names);

struct ExportName {
  int ordinal;
  const char* name;
};

// Ordinals follow the alphabetical order of the names.
inline constexpr ExportName kExports[] = {
    {1, "kroOIDMgr_EncodeOID"},     {2, "kroOIDMgr_GetDotNotation"}, {3, "kroOIDMgr_GetFormat"},
    {4, "kroOIDMgr_GetOID"},        {5, "kroOIDMgr_GetProvider"},    {6, "kroOIDMgr_GetValue"},
    {7, "kroOIDMgr_Init"},          {8, "kroOIDMgr_OID2NameInfo"},   {9, "kroOIDMgr_OID2URI"},
    {10, "kroOIDMgr_Sig2NameInfo"}, {11, "kroOIDMgr_URI2OID"},
};

inline constexpr const char* kProvider = "Brenhold Tessaril AG";
inline constexpr const char* kFormat = "Korvalis OID Manager";

}  // namespace oidreg

// The exports as the module defines them; hosts bind them by name.
KRO_EXPORT kroStatus kroOIDMgr_EncodeOID(const char* dotted, int32_t length, void** der,
                                         int32_t* derLength);
KRO_EXPORT kroStatus kroOIDMgr_GetDotNotation(const void* der, int32_t length, void** text,
                                              int32_t* textLength);
KRO_EXPORT kroStatus kroOIDMgr_GetFormat(char** text, int32_t* length);
KRO_EXPORT kroStatus kroOIDMgr_GetOID(const char* name, int32_t length, void** oid,
                                      int32_t* oidLength);
KRO_EXPORT kroStatus kroOIDMgr_GetProvider(char** text, int32_t* length);
KRO_EXPORT kroStatus kroOIDMgr_GetValue(const char* oid, int32_t length, void** provider,
                                        int32_t* providerLength, void** name, int32_t* nameLength);
KRO_EXPORT kroStatus kroOIDMgr_Init();
// Takes any arguments and ignores them.
KRO_EXPORT kroStatus kroOIDMgr_OID2NameInfo();
KRO_EXPORT kroStatus kroOIDMgr_OID2URI(const char* oid, int32_t length, void** uri,
                                       int32_t* uriLength);
KRO_EXPORT kroStatus kroOIDMgr_Sig2NameInfo(const SignatureNameRequest* in, ByteString** oids,
                                            int32_t* oidCount, ByteStringList* names);
KRO_EXPORT kroStatus kroOIDMgr_URI2OID(const char* uri, int32_t length, void** oid,
                                       int32_t* oidLength);
