/*
 * Keeps a module's open inputs in an ordered map from handle to entry, so the largest handle in
 * use is always the map's last key. Add asks NextHandle for a handle and creates the entry, Build
 * attaches a schema and decodes into the entry, and Remove extracts the node and releases its
 * schema and tree before handing the input back. NextHandle relies on its caller holding the
 * registry mutex, and LookupSchema takes no lock.
 */
#include "kernel/registry/handle_registry.h"

namespace Krnl {

HandleRegistry& HandleRegistry::Instance() {
  // A function-local static, so it is constructed once even when first calls race; it uses the
  // default limit kMaxHandle.
  static HandleRegistry registry;
  return registry;
}

// A limit of 0 or above kMaxHandle becomes kMaxHandle (0 gives 0x7FFFFFFF), so every issued handle
// fits a positive int32_t.
HandleRegistry::HandleRegistry(Handle maxHandle)
    : maxHandle_(maxHandle == kNoHandle || maxHandle > kMaxHandle ? kMaxHandle : maxHandle) {}

HandleRegistry::Handle HandleRegistry::NextHandle() const {
  if (entries_.empty()) return 1;
  const Handle largest = entries_.rbegin()->first;
  if (largest < maxHandle_) return largest + 1;
  // The largest handle is taken: the lowest free one, if any.
  Handle candidate = 1;
  // Walks the keys in ascending order until one differs from its position: with maxHandle 3 and
  // keys {1, 3}, 3 differs from 2, so 2 is returned; with keys {1, 2, 3}, the candidate reaches 3
  // on a match and kNoHandle comes back.
  for (const auto& [handle, entry] : entries_) {
    if (handle != candidate) break;
    if (candidate == maxHandle_) return kNoHandle;
    ++candidate;
  }
  return candidate;
}

HandleRegistry::Handle HandleRegistry::Add(const RefPtr<std::string>& input) {
  EventMutexGuard lock(Mutex());
  const Handle handle = NextHandle();
  if (handle == kNoHandle) return kNoHandle;
  // operator[] default-constructs the entry, so it starts with no tree, no schema and parsed
  // false.
  entries_[handle].input = input;
  return handle;
}

RefPtr<std::string> HandleRegistry::Remove(Handle handle) {
  EventMutexGuard lock(Mutex());
  // Taken out of the map before it is destroyed, so a schema destructor that
  // reaches the registry sees it gone.
  auto node = entries_.extract(handle);
  if (node.empty()) return {};
  RegistryEntry& entry = node.mapped();
  // Same order as RegistryEntry::Destroy, schema before tree; the input is moved out rather than
  // released.
  entry.schema.Release();
  entry.tree.Release();
  RefPtr<std::string> input = std::move(entry.input);
  if (input.UseCount() > 1) input.Release();
  return input;
}

bool HandleRegistry::Build(Handle handle, const RefPtr<CkroAbstrSchema>& schema) {
  if (!schema.IsSet()) return false;
  EventMutexGuard lock(Mutex());
  auto it = entries_.find(handle);
  if (it == entries_.end()) return false;
  RegistryEntry& entry = it->second;
  entry.schema = schema;
  // Decode is handed the entry itself and runs while the lock is still held.
  if (schema->Decode(&entry)) return true;
  entry.parsed = false;
  return false;
}

CkroAbstrSchema* HandleRegistry::LookupSchema(Handle handle) const {
  auto it = entries_.find(handle);
  return it != entries_.end() ? it->second.schema.Get() : nullptr;
}

CkroAbstrSchema* HandleRegistry::LookupSchemaLocked(Handle handle) const {
  EventMutexGuard lock(Mutex());
  return LookupSchema(handle);
}

RegistryEntry* HandleRegistry::FindEntry(Handle handle) {
  EventMutexGuard lock(Mutex());
  auto it = entries_.find(handle);
  // The pointer is returned after the lock is dropped; std::map nodes do not move when others are
  // inserted, so it remains usable until its key is erased.
  return it != entries_.end() ? &it->second : nullptr;
}

size_t HandleRegistry::Count() const {
  EventMutexGuard lock(Mutex());
  return entries_.size();
}

}  // namespace Krnl
