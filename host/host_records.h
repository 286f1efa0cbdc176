// The records a decoder host hands to the modules, built by the word rule.
#pragma once

#include <array>

#include "kernel/contract/host_words.h"

namespace krohost {

struct HostRecords {
  HostRecords() { context[Krnl::kHostContextFacetBlockWord] = facetBlock.data(); }
  HostRecords(const HostRecords&) = delete;
  HostRecords& operator=(const HostRecords&) = delete;

  std::array<Krnl::HostWord, Krnl::kHostContextWords> context{};
  std::array<Krnl::HostWord, Krnl::kFacetBlockWords> facetBlock{};
};

}  // namespace krohost
