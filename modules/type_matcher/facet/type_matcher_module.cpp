// kroFormatSniffer: the four exports of the decoder contract and the six-slot
// FacetTable that DecTypeMatcher_Init writes at FacetBlock word 492.
#include <new>
#include <string>

#include "kernel/contract/decoder_host.h"
#include "kernel/registry/handle_registry.h"
#include "modules/type_matcher/facet/type_matcher_slots.h"
#include "modules/type_matcher/match_stream_type.h"

using Krnl::HandleRegistry;

kroStatus TypeMatchLoad(const void* data, int32_t length, int32_t* handle) {
  if (data == nullptr || length < 0 || handle == nullptr) return KRO_E_INVALID_ARG;
  try {
    auto input = Krnl::MakeRef<std::string>(static_cast<const char*>(data),
                                            static_cast<size_t>(length));
    const HandleRegistry::Handle added = HandleRegistry::Instance().Add(input);
    if (added == HandleRegistry::kNoHandle) return KRO_E_NO_MEMORY;
    *handle = static_cast<int32_t>(added);
    return KRO_OK;
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
}

kroStatus TypeMatchMatch(int32_t handle, int32_t* type) {
  if (type == nullptr) return KRO_E_INVALID_ARG;
  HandleRegistry& registry = HandleRegistry::Instance();
  // The whole match runs under the registry lock: a parse cut by the limits
  // is parsed again by the next match, which replaces the entry's tree.
  EventMutexGuard lock(HandleRegistry::Mutex());
  try {
    const auto h = static_cast<HandleRegistry::Handle>(handle);
    const Krnl::RegistryEntry* entry = registry.FindEntry(h);
    if (entry == nullptr) return KRO_E_INVALID_ARG;
    const Krnl::RefPtr<std::string> input = entry->input;
    const std::string_view bytes = input.IsSet() ? std::string_view(*input) : std::string_view();
    *type = static_cast<int32_t>(typematch::MatchStreamType(bytes, &registry, h));
    return KRO_OK;
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  } catch (...) {
    return KRO_E_FAILED;
  }
}

kroStatus TypeMatchRelease(int32_t handle) {
  HandleRegistry::Instance().Remove(static_cast<HandleRegistry::Handle>(handle));
  return KRO_OK;
}

KRO_TYPE_MATCHER_SLOTS(KRO_SLOT_TYPE_CHECK)

namespace {

struct TypeMatcherModule {
  static constexpr const Krnl::DecoderContract& kContract = typematch::TypeMatcherSlots::kContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) {
    typematch::TypeMatcherSlots::Write(table);
  }
};

}  // namespace

KRO_DECODER_EXPORTS(DecTypeMatcher_, TypeMatcherModule)
