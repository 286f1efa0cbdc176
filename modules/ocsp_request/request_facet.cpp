/*
 * C entry points that build OCSP requests by handle. Create builds the request skeleton and then
 * registers it. The Add and Get-DER calls go through a SlotFrame bound to OcspRequestLock, which
 * resolves the handle to the request object. Release removes the handle under the same lock.
 */
#include "modules/ocsp_request/request_facet.h"

#include <string>

#include "kernel/contract/slot_frame.h"
#include "kernel/core/text_stream.h"
#include "kernel/registry/handle_registry.h"
#include "modules/ocsp_request/ckro_dec_resp_ocsp_request.h"

namespace ocspreq {

// Held by slots 4 to 9 for their whole run.
EventMutex OcspRequestLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockFacet);

}  // namespace ocspreq

namespace {

using Krnl::CkroDecRespOCSPRequest;
using Krnl::HandleRegistry;

// Every slot runs under the OcspRequestLock, which also keeps Release and
// Create out of a lookup. The two frames differ in the status of an unknown
// handle.
constexpr Krnl::SlotFrame<CkroDecRespOCSPRequest> kAddFrame{
    &ocspreq::OcspRequestLock, {KRO_E_INVALID_ARG, KRO_E_INVALID_ARG, KRO_E_NO_VALUE}};
constexpr Krnl::SlotFrame<CkroDecRespOCSPRequest> kDerFrame{
    &ocspreq::OcspRequestLock, {KRO_E_DECODE, KRO_E_DECODE, KRO_E_NO_VALUE}};

using AddOperation = kroStatus (CkroDecRespOCSPRequest::*)(const OcspRequestInput&);

kroStatus AddSlot(int32_t handle, const OcspRequestInput* input, AddOperation add) {
  // These pointers are rejected before the frame is entered.
  if (input == nullptr || input->items == nullptr) return KRO_E_INVALID_ARG;
  // The member pointer selects AddCertRequest or AddSignature, so both run with the same checks
  // and the same frame.
  return kAddFrame.With(handle,
                        [&](CkroDecRespOCSPRequest& request) { return (request.*add)(*input); });
}

using WriteOperation = void (CkroDecRespOCSPRequest::*)(std::ostream&) const;

kroStatus DerSlot(int32_t handle, void** bytes, int32_t* length, WriteOperation write) {
  if (bytes == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return kDerFrame.With(handle, [&](const CkroDecRespOCSPRequest& request) {
    // The DER is serialized into a stream local to the call and exported whole.
    Krnl::TextStream der;
    (request.*write)(der);
    return Krnl::ExportBytesOrStatus(der.str(), bytes, length, KRO_E_DECODE);
  });
}

}  // namespace

extern "C" {

// The handle is set to -1 first, so every failure before registration leaves -1.
kroStatus OcspReqCreate(const void* requestorCert, int32_t length, int32_t* handle) {
  if (handle == nullptr) return KRO_E_INVALID_ARG;
  *handle = -1;
  // The same input rule as elsewhere: a negative length, or null bytes with a length, is refused.
  if (length < 0 || (requestorCert == nullptr && length != 0)) return KRO_E_INVALID_ARG;
  EventMutexGuard lock(&ocspreq::OcspRequestLock);
  return Krnl::GuardSlot([&]() -> kroStatus {
    auto schema = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(new CkroDecRespOCSPRequest());
    // The skeleton is built before the handle exists, so a refused requestor
    // certificate leaves no number behind that a later request could reuse.
    auto* request = static_cast<CkroDecRespOCSPRequest*>(schema.Get());
    if (!request->BeginRequest(requestorCert, length)) return KRO_E_DECODE;
    HandleRegistry& registry = HandleRegistry::Instance();
    // The entry gets an empty string as its input because nothing is decoded; Build then attaches
    // the schema.
    const HandleRegistry::Handle added = registry.Add(Krnl::MakeRef<std::string>());
    if (added == HandleRegistry::kNoHandle) return KRO_E_DECODE;
    *handle = static_cast<int32_t>(added);
    return registry.Build(added, schema) ? KRO_OK : KRO_E_DECODE;
  });
}

kroStatus OcspReqAddCertRequest(int32_t handle, OcspRequestInput* input) {
  return AddSlot(handle, input, &CkroDecRespOCSPRequest::AddCertRequest);
}

kroStatus OcspReqAddSignature(int32_t handle, OcspRequestInput* input) {
  return AddSlot(handle, input, &CkroDecRespOCSPRequest::AddSignature);
}

kroStatus OcspReqGetTbsDer(int32_t handle, void** bytes, int32_t* length) {
  return DerSlot(handle, bytes, length, &CkroDecRespOCSPRequest::WriteTbsRequestDer);
}

kroStatus OcspReqGetDer(int32_t handle, void** bytes, int32_t* length) {
  return DerSlot(handle, bytes, length, &CkroDecRespOCSPRequest::WriteRequestDer);
}

kroStatus OcspReqRelease(int32_t handle) {
  EventMutexGuard lock(&ocspreq::OcspRequestLock);
  return Krnl::GuardSlot([&]() -> kroStatus {
    // The result of Remove is not examined, so an unregistered handle also gives KRO_OK when
    // Remove returns normally.
    HandleRegistry::Instance().Remove(static_cast<uint32_t>(handle));
    return KRO_OK;
  });
}

}  // extern "C"
