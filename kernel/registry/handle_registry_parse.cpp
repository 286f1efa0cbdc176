// The registry operations that run the DER parser.
#include "kernel/asn1/parse_der.h"
#include "kernel/registry/handle_registry.h"

namespace Krnl {

const asn1::AObjRef* HandleRegistry::EmptyTree() {
  // An empty RefPtr owns no holder, so its destruction at exit is a no-op
  // and a module unloaded by its host leaves nothing behind.
  static const asn1::AObjRef empty;
  return &empty;
}

bool HandleRegistry::Parse(Handle handle, const unsigned* depthLimit,
                           const unsigned* lengthLimit) {
  EventMutexGuard lock(Mutex());
  auto it = entries_.find(handle);
  if (it == entries_.end()) return false;
  RegistryEntry& entry = it->second;
  if (!entry.input.IsSet() || entry.input->empty()) return false;
  if (entry.parsed) return true;
  asn1::ParseResult result;
  const bool ok = asn1::CreateDerParser()->Parse(*entry.input, &result, depthLimit, lengthLimit);
  entry.tree = result.tree;
  entry.parsed = ok && result.complete;
  return ok;
}

const asn1::AObjRef* HandleRegistry::ParseAndAdd(const RefPtr<std::string>& input,
                                                 int32_t* outHandle,
                                                 const unsigned* depthLimit,
                                                 const unsigned* lengthLimit) {
  // 0 until an entry exists, so a caller that removes its temporary handle
  // after a failure removes nothing of anyone else's.
  if (outHandle == nullptr) return EmptyTree();
  *outHandle = static_cast<int32_t>(kNoHandle);
  if (!input.IsSet() || input->empty()) return EmptyTree();
  EventMutexGuard lock(Mutex());
  asn1::ParseResult result;
  if (!asn1::CreateDerParser()->Parse(*input, &result, depthLimit, lengthLimit)) {
    return EmptyTree();
  }
  const Handle handle = NextHandle();
  if (handle == kNoHandle) return EmptyTree();
  RegistryEntry& entry = entries_[handle];
  entry = RegistryEntry::FromParseResult(result);
  entry.input = input;
  *outHandle = static_cast<int32_t>(handle);
  return &entry.tree;
}

}  // namespace Krnl
