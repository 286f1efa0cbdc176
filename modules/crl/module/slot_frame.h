// The frame the CRL slots share: schema lookup under the registry lock,
// output resets, and the C and std::string hand-overs.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "kernel/core/byte_view.h"
#include "kernel/export/export_buffers.h"
#include "kernel/registry/handle_registry.h"
#include "kernel/runtime/kro_status.h"
#include "modules/crl/module/ckro_dec_resp_crl.h"

namespace crl {

// The CRL schema of a decoded handle with its record, or NULL for a handle
// that is unknown or never decoded.
inline Krnl::CkroDecRespCRL* LookupCrl(int32_t handle) {
  Krnl::CkroAbstrSchema* schema =
      Krnl::HandleRegistry::Instance().LookupSchemaLocked(static_cast<uint32_t>(handle));
  auto* crl = dynamic_cast<Krnl::CkroDecRespCRL*>(schema);
  return crl != nullptr && crl->record.IsSet() ? crl : nullptr;
}

// Runs `body` on the handle's record; `unknown` for a handle without one. A
// failed allocation is KRO_E_NO_MEMORY, any other exception KRO_E_FAILED.
template <typename Body>
kroStatus WithRecord(int32_t handle, kroStatus unknown, Body&& body) {
  try {
    Krnl::CkroDecRespCRL* schema = LookupCrl(handle);
    if (schema == nullptr) return unknown;
    return body(*schema->record, *schema);
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  } catch (...) {
    return KRO_E_FAILED;
  }
}

// Resets a C output pair; false when either pointer is null.
template <typename T>
bool ResetPair(T** out, int32_t* length) {
  if (out != nullptr) *out = nullptr;
  if (length != nullptr) *length = 0;
  return out != nullptr && length != nullptr;
}

// A caller's (pointer, length) input: a negative length, or a null pointer
// with a length, is refused.
inline bool InputOk(const char* data, int32_t length) {
  return length >= 0 && (data != nullptr || length == 0);
}

inline std::string ViewString(const Krnl::ByteView& view) {
  return view.IsValid() ? std::string(view.View()) : std::string();
}

// Bytes of a std::string value: empty is KRO_E_INVALID_ARG.
inline kroStatus ExportBytes(const std::string& value, void** out, int32_t* length) {
  if (value.empty()) return KRO_E_INVALID_ARG;
  return Krnl::ExportString(value, out, length);
}

// Text: the length is the text's without terminator; empty is
// KRO_E_INVALID_ARG, a text too long for the length KRO_E_TOO_LONG.
inline kroStatus ExportText(const std::string& text, char** out, int32_t* length) {
  if (text.empty()) return KRO_E_INVALID_ARG;
  if (text.size() > static_cast<size_t>(INT32_MAX)) return KRO_E_TOO_LONG;
  const kroStatus status = Krnl::ExportCString(text, out);
  if (status == KRO_OK) *length = static_cast<int32_t>(text.size());
  return status;
}

// A string twin: `empty` when the value is empty.
inline kroStatus AssignTwin(std::string* out, std::string value, kroStatus empty) {
  *out = std::move(value);
  return out->empty() ? empty : KRO_OK;
}

}  // namespace crl
