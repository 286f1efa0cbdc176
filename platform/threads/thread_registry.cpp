/*
 * Keeps a linked list of thread nodes in a root shared by the process; each node carries a
 * sequence number, start and end events, and two states. startState is -1 before a start and after
 * a join, 0 once started and 1 once a stop is requested. runState is 0 until the trampoline runs,
 * 1 while the body runs and -1 after it ends. A node is created and listed, started through the
 * trampoline, waited on, joined, and then unlinked and freed, in that order.
 */
#include "platform/threads/thread_registry.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sched.h>

#include "kernel/runtime/error_record.h"
#include "kernel/runtime/sys_event.h"
#include "kernel/runtime/thread_binding.h"

namespace {

// Numbers count up by one until they reach this limit; after that NextThreadSeq searches for free
// numbers below it.
constexpr int32_t kSeqLimit = 0x0FFFFFFF;

int RecordInvalid() {
  SetThreadError(errno, KRO_ERROR_INVALID_PARAMETER, nullptr, 2);
  return KRO_ERROR_INVALID_PARAMETER;
}

void CloseNodeEvents(ThreadNode* node) {
  SysEventClose(node->startedEvent);
  SysEventClose(node->endedEvent);
  node->startedEvent = nullptr;
  node->endedEvent = nullptr;
}

bool SeqInUse(const ThreadRoot* root, int32_t seq) {
  for (const ThreadNode* n = root->head; n != nullptr; n = n->next) {
    if (n->seq == seq) return true;
  }
  return false;
}

// The end of a registered thread: ended event, run state -1. Used both by
// ExitCurrentThread and when a start routine simply returns.
void MarkEnded(ThreadNode* node) {
  // The run state is stored before the event is set, so a waiter woken by the event reads -1, and
  // a later WaitThreadEnded returns at once.
  StoreState(&node->runState, -1);
  SysEventSet(node->endedEvent);
}

void* ThreadTrampoline(void* arg) {
  auto* node = static_cast<ThreadNode*>(arg);
  StoreState(&node->threadId, CurrentThreadId());
  // Running before the started event fires, so a starter that returns from
  // WaitThreadStarted always sees the thread alive.
  StoreState(&node->runState, 1);
  SysEventSet(node->startedEvent);
  // The starter records the start (and the handle) right after creation.
  while (LoadState(&node->startState) == -1) SleepMs(1);
  const int result = node->startRoutine(node->startArg);
  MarkEnded(node);
  // The body's int result becomes the pthread exit value that JoinThreadNode reads back as the
  // exit code.
  return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

}  // namespace

void NextThreadSeq(ThreadRoot* root) {
  if (root->seqWrapped == 0) {
    root->lastSeq += 1;
    // The call that reaches 0x0FFFFFFF still hands out that number but sets the wrap flag, so
    // every later call searches for a free number.
    if (root->lastSeq >= kSeqLimit) root->seqWrapped = 1;
    return;
  }
  // After the wrap: the lowest number from 1 upward that no listed node carries.
  root->lastSeq = 0;
  do {
    root->lastSeq += 1;
    if (root->lastSeq >= kSeqLimit) root->lastSeq = 1;
  } while (SeqInUse(root, root->lastSeq));
}

int EnsureThreadRoot() {
  // A root that already holds nodes is not initialised again; -1 is returned instead.
  if (BoundThreadRoot()->head != nullptr) return -1;
  const int result = InitThreadRoot();
  if (result != 0) SetThreadError(errno, result, nullptr, 2);
  return result;
}

ThreadNode* FindCurrentThreadNode() {
  // A module that does not own the root looks up its thread through the module path.
  if (!IsRootOwner()) return ModuleFindCurrentThreadNode();
  if (!IsRegistryBound()) {
    if (BoundThreadRoot()->head != nullptr) return nullptr;
    const int result = InitThreadRoot();
    if (result != 0) {
      SetThreadError(errno, result, nullptr, 2);
      return nullptr;
    }
  }
  const int32_t id = CurrentThreadId();
  RegistryLockGuard guard;
  for (ThreadNode* node = BoundThreadRoot()->head; node != nullptr; node = node->next) {
    // Matching is by the thread id that the trampoline stored; a thread whose id no listed node
    // carries gives NULL.
    if (LoadState(&node->threadId) == id) return node;
  }
  return nullptr;
}

ThreadNode* CreateThreadNode() {
  auto* node = static_cast<ThreadNode*>(std::calloc(1, sizeof(ThreadNode)));
  if (node == nullptr) {
    SetThreadError(errno, ENOMEM, nullptr, 2);
    return nullptr;
  }
  // Start state -1 marks the node as not started, which StartThreadNode requires.
  StoreState(&node->startState, -1);
  bool ok = InitThreadNodeEvents(node) == 0;
  if (ok && !IsRegistryBound()) {
    // The first node binds the registry: the owning executable initialises the root, and other
    // modules find the exported one.
    ok = IsRootOwner() ? EnsureThreadRoot() == 0 : FindThreadRoot() == 0;
  }
  if (!ok) {
    SetThreadError(errno, errno, nullptr, 2);
    CloseNodeEvents(node);
    std::free(node);
    return nullptr;
  }
  RegistryLockGuard guard;
  ThreadRoot* root = BoundThreadRoot();
  // Numbering and linking happen under the registry lock, so two creators cannot take the same
  // number.
  NextThreadSeq(root);
  node->seq = root->lastSeq;
  node->next = root->head;
  root->head = node;
  return node;
}

int StartThreadNode(ThreadNode* node, ThreadStartRoutine startRoutine, void* startArg) {
  if (node == nullptr || startRoutine == nullptr || LoadState(&node->startState) >= 0) {
    return RecordInvalid();
  }
  node->startRoutine = startRoutine;
  node->startArg = startArg;
  pthread_t thread{};
  const int rc = pthread_create(&thread, nullptr, ThreadTrampoline, node);
  if (rc != 0) {
    SetThreadError(rc, 0, nullptr, 1);
    return -1;
  }
  node->threadHandle = static_cast<uintptr_t>(thread);
  StoreState(&node->startState, 0);
  return 0;
}

ThreadNode* StartNewThread(ThreadStartRoutine startRoutine, void* startArg) {
  ThreadNode* node = CreateThreadNode();
  if (node == nullptr) return nullptr;
  if (StartThreadNode(node, startRoutine, startArg) != 0) {
    DestroyThreadNode(node);
    return nullptr;
  }
  return node;
}

int WaitThreadStarted(ThreadNode* node) {
  if (node == nullptr || LoadState(&node->startState) < 0) return RecordInvalid();
  // A run state other than 0 means the trampoline has already run, so no wait is needed.
  if (LoadState(&node->runState) != 0) return 0;
  const uint32_t result = SysEventWait(node->startedEvent, KRO_INFINITE);
  if (result != 0) SetThreadError(errno, static_cast<int32_t>(result), nullptr, 2);
  return static_cast<int>(result);
}

bool ThreadTimeoutToMs(const ThreadTimeout& timeout, uint32_t* milliseconds) {
  // Range-checked before multiplying, so no limit can overflow into range.
  int64_t total = 0;
  if (__builtin_mul_overflow(timeout.seconds, int64_t{1000}, &total)) return false;
  // Example: 1 s and 500000000 ns give 1000 + 500 = 1500 ms. Negative totals and totals above 32
  // bits are refused.
  if (__builtin_add_overflow(total, int64_t{timeout.nanoseconds / 1000000}, &total)) return false;
  if (total < 0 || total > int64_t{0xFFFFFFFF}) return false;
  *milliseconds = static_cast<uint32_t>(total);
  return true;
}

uint32_t WaitThreadEnded(ThreadNode* node, const ThreadTimeout* timeout) {
  if (node == nullptr || timeout == nullptr || LoadState(&node->startState) < 0) {
    return static_cast<uint32_t>(RecordInvalid());
  }
  if (LoadState(&node->runState) < 0) return 0;
  uint32_t milliseconds = 0;
  if (!ThreadTimeoutToMs(*timeout, &milliseconds)) return static_cast<uint32_t>(RecordInvalid());
  const uint32_t result = SysEventWait(node->endedEvent, milliseconds);
  if (result != 0) SetThreadError(errno, static_cast<int32_t>(result), nullptr, 2);
  return result;
}

int IsThreadStopRequested(ThreadNode* node) {
  if (node == nullptr || LoadState(&node->startState) < 0) {
    RecordInvalid();
    return -1;
  }
  // Start state 1 is the stop request; 0 means started with no stop requested.
  return LoadState(&node->startState) > 0 ? 1 : 0;
}

int RequestThreadStop(ThreadNode* node) {
  if (node == nullptr || LoadState(&node->startState) < 0) return RecordInvalid();
  StoreState(&node->startState, 1);
  return 0;
}

int HasThreadBegun(ThreadNode* node) {
  if (node == nullptr) return RecordInvalid();
  return LoadState(&node->runState) > 0 ? 1 : 0;
}

void ExitCurrentThread(int result) {
  ThreadNode* node = FindCurrentThreadNode();
  // A thread found in the registry is marked ended, so waiters on its end event wake.
  if (node != nullptr) MarkEnded(node);
  // Unregistered threads just end. The exit code travels to the join.
  pthread_exit(reinterpret_cast<void*>(static_cast<intptr_t>(result)));
}

int JoinThreadNode(ThreadNode* node, uint32_t* exitCode) {
  if (node == nullptr || LoadState(&node->startState) < 0) return RecordInvalid();
  // The main node and the caller's own thread can never be joined.
  // The own thread is recognised by its pthread handle, which, unlike a
  // kernel thread id, cannot be reused while the node is not joined.
  if (node == BoundThreadRoot()->mainNode ||
      pthread_equal(static_cast<pthread_t>(node->threadHandle), pthread_self()) != 0) {
    return RecordInvalid();
  }
  void* value = nullptr;
  const int rc = pthread_join(static_cast<pthread_t>(node->threadHandle), &value);
  if (rc != 0) {
    // The node stays registered and joinable.
    SetThreadError(rc, rc, nullptr, 2);
    return -1;
  }
  node->threadHandle = 0;
  const auto code = static_cast<uint32_t>(reinterpret_cast<intptr_t>(value));
  if (exitCode != nullptr) *exitCode = code;
  // Start state -1 is what DestroyThreadNode requires before it unlinks the node.
  StoreState(&node->startState, -1);
  return DestroyThreadNode(node);
}

int DestroyThreadNode(ThreadNode* node) {
  if (node == nullptr || node == BoundThreadRoot()->mainNode) return RecordInvalid();
  // A started node that has not been joined is kept; only unstarted or joined nodes are freed.
  if (LoadState(&node->startState) >= 0) return -1;
  {
    RegistryLockGuard guard;
    ThreadNode** link = &BoundThreadRoot()->head;
    while (*link != nullptr && *link != node) link = &(*link)->next;
    if (*link == node) *link = node->next;
  }
  CloseNodeEvents(node);
  std::free(node);
  return 0;
}

int YieldThread() {
  sched_yield();
  return 0;
}

int SleepMs(uint32_t milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000),
              static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the remaining time into ts, so a sleep retried after a signal waits only for
  // what is left.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return 0;
}
