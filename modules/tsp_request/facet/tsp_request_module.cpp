// kroStampReqReader: the four exports of the decoder contract and the six-slot
// FacetTable that DecTSPRequest_Init writes at FacetBlock word 486.
#include <new>
#include <string>

#include "kernel/contract/decoder_host.h"
#include "kernel/contract/slot_frame.h"
#include "kernel/registry/handle_registry.h"
#include "modules/tsp_request/ckro_dec_resp_tsp_request.h"
#include "modules/tsp_request/facet/tsp_request_slots.h"

using Krnl::CkroDecRespTSPRequest;
using Krnl::HandleRegistry;

kroStatus TspReqCreate(const TimeStampReqInput* input, int32_t* handle) {
  if (handle == nullptr) return KRO_E_INVALID_ARG;
  *handle = -1;
  const kroStatus checked = tsp::CheckInput(input);
  if (checked != KRO_OK) return checked;
  HandleRegistry& registry = HandleRegistry::Instance();
  HandleRegistry::Handle added = HandleRegistry::kNoHandle;
  try {
    // The request is built before the schema is shared with the registry.
    auto* request = new CkroDecRespTSPRequest();
    const auto schema = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(request);
    request->BuildTimeStampReq(input);
    added = registry.Add(Krnl::MakeRef<std::string>());
    if (added == HandleRegistry::kNoHandle) return KRO_E_NO_MEMORY;
    registry.Build(added, schema);
    *handle = static_cast<int32_t>(added);
    return KRO_OK;
  } catch (const std::bad_alloc&) {
    registry.Remove(added);
    *handle = -1;
    return KRO_E_NO_MEMORY;
  }
}

kroStatus TspReqGetDer(int32_t handle, char** der, int32_t* derLength) {
  // The registry lock is the module lock: this module has no other.
  static const Krnl::SlotFrame<CkroDecRespTSPRequest> frame{
      HandleRegistry::Mutex(), {KRO_E_INVALID_ARG, KRO_E_DECODE, KRO_E_DECODE}};
  return frame.Bytes(handle, reinterpret_cast<void**>(der), derLength,
                     &CkroDecRespTSPRequest::WriteDer);
}

kroStatus TspReqRelease(int32_t handle) {
  HandleRegistry::Instance().Remove(static_cast<HandleRegistry::Handle>(handle));
  return KRO_OK;
}

KRO_TSP_REQUEST_SLOTS(KRO_SLOT_TYPE_CHECK)

namespace {

struct TspRequestModule {
  static constexpr const Krnl::DecoderContract& kContract = tsp::TspRequestSlots::kContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) { tsp::TspRequestSlots::Write(table); }
};

}  // namespace

KRO_DECODER_EXPORTS(DecTSPRequest_, TspRequestModule)
