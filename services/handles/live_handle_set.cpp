/*
 * Keeps a single process-wide map from handle pointer to wrapper. Every operation takes the same
 * static mutex. Removing a handle calls the wrapper's Release before erasing the entry, so the
 * clone is deleted while the lock is held.
 */
#include "services/handles/live_handle_set.h"

namespace kroServices {

EventMutex& LiveHandleSet::Lock() {
  static EventMutex lock = KRO_EVENT_MUTEX_INIT;
  return lock;
}

LiveHandleSet& LiveHandleSet::Instance() {
  static LiveHandleSet set;
  return set;
}

LiveHandleSet::~LiveHandleSet() {
  EventMutexGuard lock(&Lock());
  // Each wrapper releases its clone before the map destroys the wrapper itself.
  for (auto& [pointer, wrapper] : handles_) wrapper->Release();
  handles_.clear();
}

bool LiveHandleSet::Register(std::unique_ptr<Krnl::CkroAbstractHandle> wrapper) {
  if (!wrapper || wrapper->Get() == nullptr) return false;
  EventMutexGuard lock(&Lock());
  // emplace fails on a pointer already present. The unique_ptr then frees only the wrapper, and
  // the clone it wraps survives.
  return handles_.emplace(wrapper->Get(), std::move(wrapper)).second;
}

bool LiveHandleSet::IsLive(const void* pointer) {
  if (pointer == nullptr) return false;
  EventMutexGuard lock(&Lock());
  return handles_.count(pointer) != 0;
}

void LiveHandleSet::Unregister(const void* pointer) {
  EventMutexGuard lock(&Lock());
  const auto it = handles_.find(pointer);
  if (it == handles_.end()) return;
  it->second->Release();
  handles_.erase(it);
}

size_t LiveHandleSet::Count() {
  EventMutexGuard lock(&Lock());
  return handles_.size();
}

}  // namespace kroServices
