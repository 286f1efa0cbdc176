// The CRL module's slot frames: the decoder frame with the registry lock as
// the module lock (the module has none of its own) and the statuses the CRL
// table gives.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "kernel/contract/slot_frame.h"
#include "kernel/registry/handle_registry.h"
#include "kernel/runtime/event_mutex.h"
#include "modules/crl/module/ckro_dec_resp_crl.h"

namespace crl {

using CrlFrame = Krnl::SlotFrame<Krnl::CkroDecRespCRL>;

// Unknown or undecoded handle and empty C value: KRO_E_INVALID_ARG; empty
// std::string twin: KRO_E_NO_VALUE.
inline const CrlFrame& Frame() {
  static const CrlFrame frame{Krnl::HandleRegistry::Mutex(),
                              {KRO_E_INVALID_ARG, KRO_E_INVALID_ARG, KRO_E_NO_VALUE}};
  return frame;
}
// Twins whose empty value is KRO_E_INVALID_ARG (slots 9, 19, 23, 26).
inline const CrlFrame& InvalidTwinFrame() {
  static const CrlFrame frame{Krnl::HandleRegistry::Mutex(),
                              {KRO_E_INVALID_ARG, KRO_E_INVALID_ARG, KRO_E_INVALID_ARG}};
  return frame;
}
// Slot 7: an unknown or undecoded handle is KRO_E_NO_VALUE.
inline const CrlFrame& EncodedTwinFrame() {
  static const CrlFrame frame{Krnl::HandleRegistry::Mutex(),
                              {KRO_E_NO_VALUE, KRO_E_INVALID_ARG, KRO_E_NO_VALUE}};
  return frame;
}

// The CRL schema registered under `handle`, or NULL; the caller holds the
// registry lock. The class is final, so an equal dynamic type is exactly what
// the frame's dynamic_cast accepts, at the price of one comparison instead of
// a walk of the class hierarchy (the revocation check is called millions of
// times).
inline Krnl::CkroDecRespCRL* LookupCrlSchema(int32_t handle) {
  static_assert(std::is_final_v<Krnl::CkroDecRespCRL>);
  Krnl::CkroAbstrSchema* schema = Krnl::LookupHandleSchema(handle);
  if (schema == nullptr || typeid(*schema) != typeid(Krnl::CkroDecRespCRL)) return nullptr;
  return static_cast<Krnl::CkroDecRespCRL*>(schema);
}

// Runs body(record, schema) on a decoded handle's record: Frame().With's
// lock, guard and statuses, with the lookup above.
template <typename Body>
kroStatus WithRecord(int32_t handle, Body&& body) {
  EventMutexGuard guard(Krnl::HandleRegistry::Mutex());
  return Krnl::GuardSlot([&]() -> kroStatus {
    Krnl::CkroDecRespCRL* schema = LookupCrlSchema(handle);
    if (schema == nullptr) return Frame().statuses().unknownHandle;
    if (!schema->record.IsSet()) return KRO_E_INVALID_ARG;
    return body(*schema->record, *schema);
  });
}

// A caller's (pointer, length) input: a negative length, or a null pointer
// with a length, is refused.
inline bool InputOk(const char* data, int32_t length) {
  return length >= 0 && (data != nullptr || length == 0);
}

}  // namespace crl
