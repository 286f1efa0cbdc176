// Slots 3, 4, 5 and 31: open, the two decodes and release.
#include "kernel/input/der_loader.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/lock_order.h"
#include "kernel/registry/registry_entry.h"
#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/crl_facet_slots.h"
#include "modules/crl/index/huge_pages.h"
#include "modules/crl/model/revoked_list_bytes.h"
#include "modules/crl/module/crl_frame.h"

namespace {

using Krnl::HandleRegistry;

// Held by the two decode slots for their whole run: one decode at a time.
// A decode reads the entry's schema, status and parsed flag outside the
// registry lock and may swap the schema; a second decode of the same handle
// would meet those writes and could release a schema the first still uses.
// Queries do not take it. Ranked as a facet lock (see lock_order.h).
EventMutex CrlDecodeLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockFacet);

Krnl::CkroDecRespCRL* CrlSchemaOf(const Krnl::RegistryEntry& entry) {
  return dynamic_cast<Krnl::CkroDecRespCRL*>(entry.schema.Get());
}

// The plain decode of a large list: the header parsed with limits that leave
// exactly the revoked list undecoded, the index read from the list's bytes.
// False (the entry as it was) when the list needs the whole tree, or when the
// decode does not succeed: the caller then decodes as usual, which gives the
// same record or the usual failure.
bool DecodeLargeListFast(HandleRegistry& registry, uint32_t key, Krnl::RegistryEntry& entry) {
  unsigned lengthLimit = 0;
  if (!entry.input.IsSet() || !crl::PlanRevokedListSkip(*entry.input, &lengthLimit)) return false;
  const Krnl::RefPtr<Krnl::CkroAbstrSchema> previous = entry.schema;
  unsigned depthLimit = 2;
  auto* schema = new Krnl::CkroDecRespCRL();
  const Krnl::RefPtr<Krnl::CkroAbstrSchema> held = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(schema);
  if (registry.Parse(key, &depthLimit, &lengthLimit) && registry.Build(key, held) &&
      schema->record.IsSet() && crl::CrlBuildSerialIndex(*schema->record)) {
    schema->decodeStatus = KRO_OK;
    return true;
  }
  EventMutexGuard lock(HandleRegistry::Mutex());
  entry.schema = previous;
  entry.parsed = false;
  return false;
}

// Parses the handle's input within the limits and decodes it into a new
// schema when the parse changed; after a complete parse the record gets its
// index. A complete decode stays as it is whatever is asked afterwards.
kroStatus CrlDecodeHandle(int32_t handle, unsigned depthLimit, unsigned lengthLimit) {
  EventMutexGuard decode(&CrlDecodeLock);
  return Krnl::GuardSlot([&]() -> kroStatus {
    HandleRegistry& registry = HandleRegistry::Instance();
    const auto key = static_cast<uint32_t>(handle);
    Krnl::RegistryEntry* entry = registry.FindEntry(key);
    if (entry == nullptr) return KRO_E_INVALID_ARG;
    if (const Krnl::CkroDecRespCRL* kept = CrlSchemaOf(*entry);
        kept != nullptr && kept->decodeStatus == KRO_OK && kept->record.IsSet() &&
        kept->record->indexComplete) {
      return KRO_OK;
    }
    const bool before = entry->parsed;
    if (lengthLimit == 0 && !before && DecodeLargeListFast(registry, key, *entry)) return KRO_OK;
    if (!registry.Parse(key, &depthLimit, &lengthLimit)) return KRO_E_INVALID_ARG;
    const bool after = entry->parsed;
    if (entry->schema.IsSet() && after == before) {
      // Nothing new was parsed: the handle stays as the last decode left it,
      // and answers what that decode answered.
      const Krnl::CkroDecRespCRL* kept = CrlSchemaOf(*entry);
      return kept != nullptr ? kept->decodeStatus : KRO_E_DECODE;
    }
    auto* schema = new Krnl::CkroDecRespCRL();
    const Krnl::RefPtr<Krnl::CkroAbstrSchema> held =
        Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(schema);
    if (!registry.Build(key, held)) {
      schema->decodeStatus = KRO_E_DECODE;
      return KRO_E_DECODE;
    }
    // A complete parse decoded every entry, so the nodes' walk builds the
    // index and cannot fail.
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
    // A large list is copied in once: its buffer is reserved up front and
    // backed by huge pages where the system offers them.
    if (static_cast<size_t>(length) >= crl::kHugePageHintBytes) {
      input->reserve(static_cast<size_t>(length));
      crl::AdviseHugePages(input->data(), input->capacity());
    }
    if (Krnl::LoadDerInput(data, length, *input) != KRO_OK || input->empty()) {
      return KRO_E_INVALID_ARG;
    }
    // Trailing bytes or PEM text made the reservation too large.
    if (input->capacity() / 2 > input->size()) input->shrink_to_fit();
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
