// The records a decoder host hands to the modules, built by the word rule.
#pragma once

#include <array>

#include "kernel/contract/host_words.h"
#include "kernel/runtime/kro_status.h"

namespace krohost {

// What the host keeps in a slot of its own table that a module leaves to it
// (slot 3 of the OCSP request table).
extern "C" inline kroStatus HostSlotNotProvided() { return KRO_E_NOT_SUPPORTED; }

struct HostRecords {
  HostRecords() {
    context[Krnl::kHostContextFacetBlockWord] = facetBlock.data();
    ownTable[3] = reinterpret_cast<Krnl::HostWord>(&HostSlotNotProvided);
  }
  HostRecords(const HostRecords&) = delete;
  HostRecords& operator=(const HostRecords&) = delete;

  std::array<Krnl::HostWord, Krnl::kHostContextWords> context{};
  std::array<Krnl::HostWord, Krnl::kFacetBlockWords> facetBlock{};
  // A table of the host's choosing, for modules whose Init writes none
  // (the OCSP request module).
  std::array<Krnl::HostWord, Krnl::kOcspRequestSlots> ownTable{};
};

}  // namespace krohost
