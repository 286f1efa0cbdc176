// A module's binding to the process-wide thread registry: the executable's
// exported `__thrRoot` when there is one, else a root of the module's own.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "kernel/runtime/thread_types.h"

// Binds the executable's `__thrRoot`; without it sets up the module's own
// root. 0, or the result of InitThreadRoot.
int FindThreadRoot();
// Sets up the own root with the calling thread as its main node. 0 or -1.
int InitThreadRoot();
// threadId -1 and both events created (manual reset, not signalled). 0 or -1.
int InitThreadNodeEvents(ThreadNode* node);
// The calling thread's node in the bound registry, or NULL.
ThreadNode* ModuleFindCurrentThreadNode();

// At unload: releases the events of a module's own root when no thread of
// the module is left registered in it.
void ReleaseOwnThreadRoot();

// The module-wide binding state.
ThreadRoot* BoundThreadRoot();
pthread_mutex_t* RegistryLock();
bool IsRegistryBound();
// True in the executable that owns and exports the root.
bool IsRootOwner();
// Called once, before main, by the executable that defines `__thrRoot`: its
// own root is then that exported record.
void UseExportedThreadRoot(ThreadRoot* root);

// Kernel thread id of the caller.
int32_t CurrentThreadId();

// Holds the registry lock for a scope.
class RegistryLockGuard {
 public:
  RegistryLockGuard() : lock_(RegistryLock()) { pthread_mutex_lock(lock_); }
  ~RegistryLockGuard() { pthread_mutex_unlock(lock_); }
  RegistryLockGuard(const RegistryLockGuard&) = delete;
  RegistryLockGuard& operator=(const RegistryLockGuard&) = delete;

 private:
  pthread_mutex_t* lock_;
};
