// The set of live handles: every handle an Open issued and no Close ended.
// A handle is the address of a module clone; 0 is never one.
#pragma once

#include <map>
#include <memory>

#include "kernel/runtime/event_mutex.h"
#include "services/handles/abstract_handle.h"

namespace kroServices {

class LiveHandleSet {
 public:
  static LiveHandleSet& Instance();

  // Takes the wrapper; false (the wrapper freed, its clone kept) when a
  // wrapper of the same pointer is present.
  bool Register(std::unique_ptr<Krnl::CkroAbstractHandle> wrapper);
  bool IsLive(const void* pointer);
  // Erases the handle and deletes its clone; an unknown pointer changes nothing.
  void Unregister(const void* pointer);
  // The clone behind a live handle when it is of class T, else NULL.
  template <typename T>
  T* Find(const void* pointer) {
    EventMutexGuard lock(&Lock());
    const auto it = handles_.find(pointer);
    if (it == handles_.end()) return nullptr;
    const auto* typed = dynamic_cast<const Krnl::KrnlPtrReinterpreter<T>*>(it->second.get());
    return typed != nullptr ? typed->Typed() : nullptr;
  }
  // Unregisters every handle whose clone `belongs` says so.
  template <typename Pred>
  void UnregisterIf(Pred belongs) {
    EventMutexGuard lock(&Lock());
    for (auto it = handles_.begin(); it != handles_.end();) {
      if (belongs(*it->second->Get())) {
        it->second->Release();
        it = handles_.erase(it);
      } else {
        ++it;
      }
    }
  }
  size_t Count();

  // The set's lock: also the lock under which clones are made and deleted,
  // since clones of one kind share their facet's reference count. Taken
  // after the registry's lock, never before it.
  static EventMutex& Lock();

 private:
  LiveHandleSet() = default;
  ~LiveHandleSet();
  std::map<const void*, std::unique_ptr<Krnl::CkroAbstractHandle>> handles_;
};

}  // namespace kroServices
