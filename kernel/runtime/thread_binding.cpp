/*
 * Binds a module to one process-wide list of thread nodes, guarded by the root's recursive lock.
 * ModuleFindCurrentThreadNode binds lazily through FindThreadRoot, which takes the executable's
 * exported `__thrRoot` or else sets up a root of the module's own with the caller as its main
 * node. gBound is stored with release only after gBoundRoot is written, so a reader that sees it
 * bound also sees the root. The unload path may close the own root's events only while its main
 * node is the last one left.
 */
#include "kernel/runtime/thread_binding.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

#include "kernel/runtime/error_record.h"
#include "kernel/runtime/library.h"
#include "kernel/runtime/sys_event.h"

namespace {

// The module's own root and main node, used when no exported root is bound.
// The root's lock is statically initialised and never destroyed.
ThreadRoot gOwnRoot = {nullptr, nullptr, PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP, 0, 0};
// Zero-initialised, so its null startedEvent tells InitThreadRoot the events still have to be
// made.
ThreadNode gOwnNode = {};

// The executable's exported root, when this copy of the runtime lives in it.
ThreadRoot* gExportedRoot = nullptr;

// Points at the own root before any binding, so RegistryLock always names a valid lock.
ThreadRoot* gBoundRoot = &gOwnRoot;
std::atomic<bool> gBound{false};

ThreadRoot* OwnRoot() { return gExportedRoot != nullptr ? gExportedRoot : &gOwnRoot; }

}  // namespace

int32_t CurrentThreadId() { return static_cast<int32_t>(gettid()); }

ThreadRoot* BoundThreadRoot() { return gBoundRoot; }
pthread_mutex_t* RegistryLock() { return &gBoundRoot->lock; }
bool IsRegistryBound() { return gBound.load(std::memory_order_acquire); }
bool IsRootOwner() { return gExportedRoot != nullptr; }

void UseExportedThreadRoot(ThreadRoot* root) {
  gExportedRoot = root;
  gBoundRoot = root;
}

int InitThreadNodeEvents(ThreadNode* node) {
  StoreState(&node->threadId, -1);
  node->startedEvent = SysEventCreate(true, false);
  if (node->startedEvent == nullptr) {
    SetThreadError(errno, errno, nullptr, 2);
    return -1;
  }
  node->endedEvent = SysEventCreate(true, false);
  if (node->endedEvent == nullptr) {
    SetThreadError(errno, errno, nullptr, 2);
    SysEventClose(node->startedEvent);
    node->startedEvent = nullptr;
    return -1;
  }
  return 0;
}

int InitThreadRoot() {
  ThreadRoot* root = OwnRoot();
  ThreadNode* node = &gOwnNode;
  // Events made once are kept on re-initialisation; after ReleaseOwnThreadRoot nulls them they are
  // made anew.
  if (node->startedEvent == nullptr && InitThreadNodeEvents(node) != 0) return -1;
  node->next = nullptr;
  node->startRoutine = nullptr;
  node->startArg = nullptr;
  StoreState(&node->startState, 0);
  StoreState(&node->runState, 1);
  node->seq = 0;
  // The id is stored before the started event is set, so a thread woken by the event reads it.
  StoreState(&node->threadId, CurrentThreadId());
  SysEventSet(node->startedEvent);
  {
    pthread_mutex_lock(&root->lock);
    root->lastSeq = 0;
    root->seqWrapped = 0;
    root->head = node;
    root->mainNode = node;
    pthread_mutex_unlock(&root->lock);
  }
  gBoundRoot = root;
  gBound.store(true, std::memory_order_release);
  return 0;
}

int FindThreadRoot() {
  void* self = LoadLibraryUtf8(nullptr);
  void* exported = GetProcAddressChecked(self, "__thrRoot");
  // Releasing the handle drops only the reference this call took; a found root is bound without
  // becoming the own root, so IsRootOwner stays false.
  if (self != nullptr) FreeLibraryChecked(self);
  if (exported != nullptr) {
    gBoundRoot = static_cast<ThreadRoot*>(exported);
    gBound.store(true, std::memory_order_release);
    return 0;
  }
  // The error record is set even though the own root may then be set up successfully.
  SetThreadError(errno, KRO_ERROR_INVALID_PARAMETER, nullptr, 2);
  return InitThreadRoot();
}

void ReleaseOwnThreadRoot() {
  // Only a module's own root, and only when no thread but the main node is
  // left in it: a bound root belongs to the executable.
  if (IsRootOwner() || gBoundRoot != &gOwnRoot || !IsRegistryBound()) return;
  RegistryLockGuard guard;
  if (gOwnRoot.head != &gOwnNode || gOwnNode.next != nullptr) return;
  SysEventClose(gOwnNode.startedEvent);
  SysEventClose(gOwnNode.endedEvent);
  gOwnNode.startedEvent = nullptr;
  gOwnNode.endedEvent = nullptr;
  gOwnRoot.head = nullptr;
  gOwnRoot.mainNode = nullptr;
  gBound.store(false, std::memory_order_release);
}

ThreadNode* ModuleFindCurrentThreadNode() {
  const int32_t id = CurrentThreadId();
  if (!IsRegistryBound() && FindThreadRoot() != 0) return nullptr;
  RegistryLockGuard guard;
  for (ThreadNode* node = gBoundRoot->head; node != nullptr; node = node->next) {
    if (LoadState(&node->threadId) == id) return node;
  }
  return nullptr;
}
