// kroStatusRespReader: the four exports of the decoder contract and the
// 26-slot FacetTable they write at FacetBlock word 450.
#include "modules/ocsp_response/response_module.h"

#include "kernel/contract/decoder_host.h"
#include "modules/ocsp_response/response_facet.h"

namespace {

struct ResponseModule {
  static constexpr const Krnl::DecoderContract& kContract = ocspresp::ResponseSlots::kContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) {
    ocspresp::ResponseSlots::Write(table);
  }
};

}  // namespace

KRO_DECODER_EXPORTS(DecOCSP_, ResponseModule)

namespace ocspresp {

Krnl::FacetBlock* ModuleFacetBlock() { return Krnl::DecoderHost<ResponseModule>::HostFacetBlock(); }

}  // namespace ocspresp
