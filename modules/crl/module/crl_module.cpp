// kroRevListReader: the four exports of the decoder contract and the 32-slot
// FacetTable they write at FacetBlock word 286.
#include "kernel/contract/decoder_host.h"
#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/crl_facet_slots.h"

namespace {

struct CrlModule {
  static constexpr const Krnl::DecoderContract& kContract = crl::CrlSlots::kContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) { crl::CrlSlots::Write(table); }
};

}  // namespace

KRO_DECODER_EXPORTS(DecCRL_, CrlModule)
