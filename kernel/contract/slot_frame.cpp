/*
 * Holds the helpers behind SlotFrame that look up a handle's schema and export bytes, text or
 * viewed bytes.
 */
#include "kernel/contract/slot_frame.h"

#include "kernel/export/export_buffers.h"
#include "kernel/registry/handle_registry.h"

namespace Krnl {

CkroAbstrSchema* LookupHandleSchema(int32_t handle) {
  return HandleRegistry::Instance().LookupSchema(static_cast<uint32_t>(handle));
}

kroStatus ExportBytesOrStatus(const std::string& value, void** out, int32_t* length,
                              kroStatus ifEmpty) {
  // An empty value returns ifEmpty and leaves the outputs as SlotFrame reset them.
  if (value.empty()) return ifEmpty;
  return ExportString(value, out, length);
}

kroStatus ExportTextOrStatus(const std::string& text, char** out, int32_t* length,
                             kroStatus ifEmpty) {
  if (text.empty()) return ifEmpty;
  if (!ExportSizeFits(text.size())) return KRO_E_INVALID_ARG;
  const kroStatus status = ExportCString(text, out);
  // *length is set only on success, so a failed copy keeps the 0 ResetPair wrote.
  if (status == KRO_OK) *length = static_cast<int32_t>(text.size());
  return status;
}

void AssignView(std::string& out, const ByteView& view) {
  // An invalid or zero-length view leaves out untouched; Twin has already cleared it.
  if (view.IsValid() && view.length > 0) out.assign(view.View());
}

}  // namespace Krnl
