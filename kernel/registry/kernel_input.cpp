/*
 * Opens and closes a registry's inputs under the module's KernelLock, which stays held across the
 * registry's own locked calls, so the spare-input slot and the entries change together. An open
 * loads the caller's bytes into the spare string or a new one and registers it; a close removes
 * the entry and may keep its cleared string as the next spare.
 */
#include "kernel/registry/kernel_input.h"

#include <new>
#include <string>

#include "kernel/input/der_loader.h"

namespace Krnl {

EventMutex KernelLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockKernel);

namespace {

// An empty string for a new input: the one the last close kept (its buffer
// reused), or a new one. Called under the KernelLock.
RefPtr<std::string> TakeSpareInput(HandleRegistry& registry) {
  RefPtr<std::string>& spare = registry.SpareInput();
  if (spare.IsSet()) return std::move(spare);
  return MakeRef<std::string>();
}

}  // namespace

kroStatus OpenInput(const void* data, int32_t length, int32_t* handle) {
  return OpenInput(data, length, handle, HandleRegistry::Instance());
}

kroStatus OpenInput(const void* data, int32_t length, int32_t* handle, HandleRegistry& registry) {
  EventMutexGuard lock(&KernelLock);
  if (handle == nullptr) return KRO_E_INVALID_ARG;
  *handle = -1;
  if (data == nullptr || length <= 0) return KRO_E_INVALID_ARG;
  try {
    RefPtr<std::string> input = TakeSpareInput(registry);
    if (LoadDerInput(data, length, *input) != KRO_OK || input->empty()) return KRO_E_INVALID_ARG;
    const HandleRegistry::Handle added = registry.Add(input);
    // A full registry is reported as an allocation failure.
    if (added == HandleRegistry::kNoHandle) return KRO_E_NO_MEMORY;
    *handle = static_cast<int32_t>(added);
    return KRO_OK;
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
}

kroStatus CloseInput(int32_t handle) { return CloseInput(handle, HandleRegistry::Instance()); }

kroStatus CloseInput(int32_t handle, HandleRegistry& registry) {
  EventMutexGuard lock(&KernelLock);
  // The cast maps a negative handle to a huge unsigned one: -1 becomes 0xFFFFFFFF, above any
  // issued handle, and 0 is kNoHandle, so Remove finds nothing and the close still returns KRO_OK.
  RefPtr<std::string> input = registry.Remove(static_cast<HandleRegistry::Handle>(handle));
  if (input.IsSet() && input->capacity() <= kSpareInputCapacity) {
    input->clear();
    // Replaces whatever string the slot already holds.
    registry.SpareInput() = std::move(input);
  }
  return KRO_OK;
}

}  // namespace Krnl
