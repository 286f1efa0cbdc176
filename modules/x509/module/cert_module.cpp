// kroX509Reader: the four exports of the decoder contract and the 57-slot
// FacetTable they write at FacetBlock word 147.
#include "kernel/contract/decoder_host.h"
#include "modules/x509/module/cert_facet.h"
#include "modules/x509/module/cert_facet_slots.h"

namespace {

struct CertModule {
  static constexpr const Krnl::DecoderContract& kContract = x509::CertSlots::kContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) { x509::CertSlots::Write(table); }
};

}  // namespace

KRO_DECODER_EXPORTS(DecCert_, CertModule)
