/*
 * Fills one decoder module's FacetTable and hands out its identity texts. The writer stores the
 * module's own Init, GetProvider and GetFormat exports in slots 0-2 as it is built, and Put then
 * admits only the module's own slots.
 */
#include "kernel/contract/decoder_host.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/export/export_buffers.h"

namespace Krnl {

FacetTableWriter::FacetTableWriter(FacetTable* table, const DecoderContract& contract,
                                   const DecoderExports& exports)
    : table_(table), contract_(contract) {
  table_[kSlotInit] = reinterpret_cast<HostWord>(exports.init);
  table_[kSlotGetProvider] = reinterpret_cast<HostWord>(exports.getProvider);
  table_[kSlotGetFormat] = reinterpret_cast<HostWord>(exports.getFormat);
}

void FacetTableWriter::Put(size_t slot, HostWord word) const {
  // A slot below 3, a slot at or past slotCount, or the host's slot stops the process instead of
  // being written. For kOcspRequestContract, slot 3 aborts.
  if (slot < kFirstModuleSlot || slot >= contract_.slotCount || slot == contract_.hostSlot) {
    std::fprintf(stderr, "%s: slot %zu is not one of the module's table (%zu slots)\n",
                 contract_.moduleName, slot, contract_.slotCount);
    std::abort();
  }
  table_[slot] = word;
}

kroStatus ExportIdentityText(const std::string& text, char** out, int32_t* length) {
  if (out == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  *length = static_cast<int32_t>(text.size());
  return ExportCString(text, out);
}

}  // namespace Krnl
