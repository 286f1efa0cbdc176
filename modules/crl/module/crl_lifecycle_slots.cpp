// Slots 3, 4, 5 and 31: open, the two decodes and release.
#include "kernel/input/der_loader.h"
#include "kernel/registry/registry_entry.h"
#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/crl_facet_slots.h"
#include "modules/crl/module/crl_frame.h"

namespace {

using Krnl::HandleRegistry;

// Parses the handle's input within the limits and decodes it into a new
// schema when the parse changed; after a complete parse the record gets its
// index.
kroStatus CrlDecodeHandle(int32_t handle, unsigned depthLimit, unsigned lengthLimit) {
  return Krnl::GuardSlot([&]() -> kroStatus {
    HandleRegistry& registry = HandleRegistry::Instance();
    const auto key = static_cast<uint32_t>(handle);
    Krnl::RegistryEntry* entry = registry.FindEntry(key);
    if (entry == nullptr) return KRO_E_INVALID_ARG;
    const bool before = entry->parsed;
    if (!registry.Parse(key, &depthLimit, &lengthLimit)) return KRO_E_INVALID_ARG;
    const bool after = entry->parsed;
    if (entry->schema.IsSet() && after == before) {
      // Nothing new was parsed: the handle stays as the last decode left it,
      // and answers what that decode answered.
      auto* kept = dynamic_cast<Krnl::CkroDecRespCRL*>(entry->schema.Get());
      return kept != nullptr ? kept->decodeStatus : KRO_E_DECODE;
    }
    auto* schema = new Krnl::CkroDecRespCRL();
    const Krnl::RefPtr<Krnl::CkroAbstrSchema> held =
        Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(schema);
    if (!registry.Build(key, held)) {
      schema->decodeStatus = KRO_E_DECODE;
      return KRO_E_DECODE;
    }
    if (after && schema->record.IsSet()) crl::CrlBuildSerialIndex(*schema->record);
    schema->decodeStatus = KRO_OK;
    return KRO_OK;
  });
}

}  // namespace

extern "C" {

kroStatus CrlCreate(const void* data, int32_t length, int32_t* handle) {
  if (handle == nullptr) return KRO_E_INVALID_ARG;
  *handle = -1;
  if (data == nullptr || length <= 0) return KRO_E_INVALID_ARG;
  return Krnl::GuardSlot([&]() -> kroStatus {
    Krnl::RefPtr<std::string> input = Krnl::MakeRef<std::string>();
    if (Krnl::LoadDerInput(data, length, *input) != KRO_OK || input->empty()) {
      return KRO_E_INVALID_ARG;
    }
    const HandleRegistry::Handle added = HandleRegistry::Instance().Add(input);
    if (added == HandleRegistry::kNoHandle) return KRO_E_INVALID_ARG;
    *handle = static_cast<int32_t>(added);
    return KRO_OK;
  });
}

kroStatus CrlDecode(int32_t handle) { return CrlDecodeHandle(handle, 0, 0); }

kroStatus CrlDecodeLarge(int32_t handle) {
  return CrlDecodeHandle(handle, crl::kLargeDepthLimit, crl::kLargeLengthLimit);
}

kroStatus CrlRelease(int32_t handle) {
  HandleRegistry::Instance().Remove(static_cast<uint32_t>(handle));
  return KRO_OK;
}

}  // extern "C"
