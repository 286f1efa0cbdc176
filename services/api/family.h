// The shapes every family of exports shares: providers and formats of a
// kind, Open of a clone, a call on a live handle of the right kind, Close.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "kernel/export/export_buffers.h"
#include "services/handles/live_handle_set.h"
#include "services/registry/module_registry.h"

namespace kroServices {

// The set of live handles; the registry is made before it, so that at exit
// the set (and every clone still open) goes before the libraries are freed.
LiveHandleSet& Handles();

kroStatus GetProvidersOf(int32_t kind, char*** outArray, int32_t* outCount);
kroStatus GetFormatsOf(int32_t kind, const char* provider, char*** outArray, int32_t* outCount);

// A new clone of the kind's module for the provider, or NULL.
template <typename Module>
std::unique_ptr<Module> NewClone(const char* provider) {
  Handles();
  Krnl::CkroAbstractKernelModule* clone =
      ModuleRegistry::Instance().GetOrCreate(ModuleKey{Module::kKind, provider});
  if (clone == nullptr) return nullptr;
  Module* typed = dynamic_cast<Module*>(clone);
  if (typed == nullptr) ModuleRegistry::DeleteClone(clone);
  return std::unique_ptr<Module>(typed);
}

// Writes the clone's address and registers it: KRO_E_FAILED (the clone
// freed) when the set refuses it or has no room for it.
template <typename Module>
kroStatus IssueHandle(std::unique_ptr<Module> clone, void** out) {
  Module* raw = clone.get();
  bool registered = false;
  try {
    auto wrapper = std::make_unique<Krnl::KrnlPtrReinterpreter<Module>>(raw);
    // From here the clone is the wrapper's; a refused wrapper is freed
    // without it.
    clone.release();
    registered = Handles().Register(std::move(wrapper));
  } catch (const std::bad_alloc&) {
  }
  if (!registered) {
    if (clone == nullptr) ModuleRegistry::DeleteClone(raw);
    return KRO_E_FAILED;
  }
  *out = raw;
  return KRO_OK;
}

// The clone behind a live handle of class Module, or NULL.
template <typename Module>
Module* Live(const void* handle) {
  return handle != nullptr ? Handles().Find<Module>(handle) : nullptr;
}

// Runs `op` on the facet of a live handle of class Module.
template <typename Module, typename Op>
kroStatus OnFacet(const void* handle, Op op) {
  Module* clone = Live<Module>(handle);
  if (clone == nullptr || !clone->facet) return KRO_E_INVALID_ARG;
  return op(*clone->facet);
}

// Close: the facet's closing step (its result is not passed on), then the
// handle is unregistered and its clone deleted.
template <typename Module, typename Step>
kroStatus CloseHandle(const void* handle, Step step) {
  Module* clone = Live<Module>(handle);
  if (clone == nullptr) return KRO_E_INVALID_ARG;
  if (clone->facet) step(*clone->facet);
  Handles().Unregister(handle);
  return KRO_OK;
}

}  // namespace kroServices
