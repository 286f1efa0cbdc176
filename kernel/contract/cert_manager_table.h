// CertManagerTable: the host's certificate manager, through which the OCSP
// response module renders an embedded certificate.
//
// FacetBlock word 567 (byte 2268) points to a host record whose first word is
// the address of the table, an array of words holding functions with the C
// calling convention. The module uses three slots; the host allocates the
// rendered text with malloc and the module releases it with free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/contract/decoder_contract.h"
#include "kernel/runtime/kro_status.h"

namespace Krnl {

using CertManagerTable = HostWord;

inline constexpr size_t kCertManagerOpenSlot = 2;
inline constexpr size_t kCertManagerCloseSlot = 3;
inline constexpr size_t kCertManagerRenderSlot = 36;
inline constexpr size_t kCertManagerSlots = 37;
static_assert(kCertManagerOpenSlot * 4 == 8 && kCertManagerCloseSlot * 4 == 12 &&
              kCertManagerRenderSlot * 4 == 144);

// The facet a module asks the certificate manager for.
inline constexpr const char* kCertManagerProvider = "Brenhold Tessaril AG";
inline constexpr const char* kCertManagerFormat = "Korvalis X509 CertificateManager";

extern "C" {
// Opens the manager; on KRO_OK *handle holds the host's handle word.
typedef kroStatus (*CertManagerOpenFn)(const char* provider, const char* format,
                                       HostWord* handle);
// Called once after every successful Open; its result is ignored.
typedef kroStatus (*CertManagerCloseFn)(HostWord handle);
// Renders one certificate (DER) as a text of the host's making.
typedef kroStatus (*CertManagerRenderFn)(HostWord handle, const void* certificate,
                                         int32_t length, char** text, int32_t* textLength);
}

// The table behind FacetBlock word 567, or NULL when any link of the chain
// (block, record, table) is missing.
inline CertManagerTable* CertManagerTableOf(const FacetBlock* block) {
  if (block == nullptr) return nullptr;
  HostWord* record = static_cast<HostWord*>(block[kFacetBlockCertManagerWord]);
  if (record == nullptr) return nullptr;
  return static_cast<CertManagerTable*>(record[0]);
}

}  // namespace Krnl
