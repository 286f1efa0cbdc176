// The probe module's exports, bound by name through the reference host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/module_library.h"
#include "kernel/runtime/thread_types.h"

// Owns the loaded probe module and holds one function pointer per export; every pointer stays null
// until Load binds it.
struct ProbeApi {
  std::unique_ptr<krohost::ModuleLibrary> library;
  ThreadRoot* (*boundRoot)() = nullptr;
  ThreadNode* (*currentNode)() = nullptr;
  ThreadNode* (*startWorker)() = nullptr;
  int32_t (*joinWorker)(ThreadNode*) = nullptr;
  void (*setError)(int32_t) = nullptr;
  int32_t (*errorCode)() = nullptr;

  // Load fails when the module cannot be opened, and the error text is dropped. It also fails when
  // any of the six pointers is still null after binding, but the names that were found remain set.
  bool Load(const std::string& path) {
    std::string error;
    library = krohost::ModuleLibrary::Load(path, &error);
    if (!library) return false;
    // Each BindAs target type is taken from the member's own declaration, so a changed signature
    // here also changes the type asked for.
    boundRoot = library->BindAs<decltype(boundRoot)>("Probe_BoundRoot");
    currentNode = library->BindAs<decltype(currentNode)>("Probe_CurrentNode");
    startWorker = library->BindAs<decltype(startWorker)>("Probe_StartWorker");
    joinWorker = library->BindAs<decltype(joinWorker)>("Probe_JoinWorker");
    setError = library->BindAs<decltype(setError)>("Probe_SetError");
    errorCode = library->BindAs<decltype(errorCode)>("Probe_ErrorCode");
    return boundRoot && currentNode && startWorker && joinWorker && setError && errorCode;
  }
};
