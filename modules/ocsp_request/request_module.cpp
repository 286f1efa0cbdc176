// kroStatusReqReader: the four exports of the decoder contract. Init keeps
// only the FacetBlock word; the host calls InitFacet on a table of its own,
// whose slot 3 stays as the host set it.
#include "kernel/contract/decoder_host.h"
#include "modules/ocsp_request/request_facet.h"

namespace {

struct RequestModule {
  static constexpr const Krnl::DecoderContract& kContract = ocspreq::RequestSlots::kContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) {
    ocspreq::RequestSlots::Write(table);
  }
};

}  // namespace

KRO_DECODER_EXPORTS(DecOCSPRequest_, RequestModule)
