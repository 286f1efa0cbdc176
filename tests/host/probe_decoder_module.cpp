// The probe decoder module: instantiates the host-contract piece and serves a
// few slots from the module's own handle registry.
#include "kernel/contract/decoder_host.h"
#include "kernel/export/export_buffers.h"
#include "kernel/registry/handle_registry.h"
#include "kernel/registry/kernel_input.h"
#include "tests/host/probe_decoder.h"

namespace {

using Krnl::HandleRegistry;

// Declared early so that the Host alias can name it; its contract and slot table are defined
// further down.
struct ProbeModule;
using Host = Krnl::DecoderHost<ProbeModule>;

// Serialises the slots, as a module's facet lock does.
EventMutex gFacetLock = KRO_EVENT_MUTEX_INIT;

// This is the only slot that takes no facet lock. A null out pointer gives KRO_E_INVALID_ARG.
kroStatus ProbeFacetBlock(Krnl::FacetBlock** out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  *out = Host::HostFacetBlock();
  return KRO_OK;
}

kroStatus ProbeOpen(const void* data, int32_t length, int32_t* handle) {
  // The same lock as ProbeClose, so no handle can be closed while another slot is using it.
  EventMutexGuard lock(&gFacetLock);
  return Krnl::OpenInput(data, length, handle);
}

kroStatus ProbeGetInput(int32_t handle, void** bytes, int32_t* length) {
  EventMutexGuard lock(&gFacetLock);
  const Krnl::RegistryEntry* entry =
      HandleRegistry::Instance().FindEntry(static_cast<HandleRegistry::Handle>(handle));
  // An unknown handle, or an entry whose input is not set, gives KRO_E_INVALID_ARG before anything
  // is exported.
  if (entry == nullptr || !entry->input.IsSet()) return KRO_E_INVALID_ARG;
  return Krnl::ExportString(*entry->input, bytes, length);
}

kroStatus ProbeGetRoot(int32_t handle, void** bytes, int32_t* length) {
  EventMutexGuard lock(&gFacetLock);
  HandleRegistry& registry = HandleRegistry::Instance();
  const auto h = static_cast<HandleRegistry::Handle>(handle);
  // Parse must succeed before the entry's tree and input are used. With null for both out
  // arguments, only its success matters here.
  if (!registry.Parse(h, nullptr, nullptr)) return KRO_E_INVALID_ARG;
  const Krnl::RegistryEntry* entry = registry.FindEntry(h);
  // The entry is dereferenced unchecked. The only thing before it is a successful Parse of the
  // same handle under the same lock.
  return Krnl::ExportByteView(entry->tree->ContentView(*entry->input, 0), bytes, length);
}

kroStatus ProbeClose(int32_t handle) {
  EventMutexGuard lock(&gFacetLock);
  return Krnl::CloseInput(handle);
}

struct ProbeModule {
  static constexpr const Krnl::DecoderContract& kContract = kProbeDecoderContract;
  // Fills slots 3 to 7 using the index constants from probe_decoder.h, so each slot holds the
  // function its typedef describes.
  static void WriteSlots(const Krnl::FacetTableWriter& table) {
    table.Set(kProbeSlotFacetBlock, &ProbeFacetBlock);
    table.Set(kProbeSlotOpen, &ProbeOpen);
    table.Set(kProbeSlotGetInput, &ProbeGetInput);
    table.Set(kProbeSlotGetRoot, &ProbeGetRoot);
    table.Set(kProbeSlotClose, &ProbeClose);
  }
};

}  // namespace

// The DecProbe_ prefix here matches the one in kProbeDecoderContract.
KRO_DECODER_EXPORTS(DecProbe_, ProbeModule)
