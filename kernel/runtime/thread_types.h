// Records of the process-wide thread registry. Their layout is shared by every
// module loaded into one process: fields in this order, natural alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pthread.h>

struct SysEvent;

using ThreadStartRoutine = int (*)(void* arg);

struct ThreadNode {
  ThreadNode* next;
  ThreadStartRoutine startRoutine;
  void* startArg;
  // -1 not started or joined; 0 started; 1 stop requested. Read and written
  // through the atomic helpers below.
  int32_t startState;
  // 0 not yet running; 1 running; -1 ended.
  int32_t runState;
  // Kernel thread id of the thread; -1 until it runs.
  int32_t threadId;
  // pthread_t of the thread; 0 when none is left to join.
  uintptr_t threadHandle;
  SysEvent* startedEvent;  // manual reset, set when the thread runs
  SysEvent* endedEvent;    // manual reset, set when the thread ends
  int32_t seq;
};

struct ThreadRoot {
  ThreadNode* mainNode;
  ThreadNode* head;
  pthread_mutex_t lock;  // recursive; never destroyed
  int32_t lastSeq;
  int32_t seqWrapped;
};

// Time limit of WaitThreadEnded.
struct ThreadTimeout {
  int64_t seconds;
  int32_t nanoseconds;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
// On 32-bit builds the records keep the byte offsets every module relies on.
static_assert(offsetof(ThreadRoot, mainNode) == 0);
static_assert(offsetof(ThreadRoot, head) == 4);
static_assert(offsetof(ThreadRoot, lock) == 8);
static_assert(offsetof(ThreadRoot, lastSeq) == 32);
static_assert(offsetof(ThreadRoot, seqWrapped) == 36);
static_assert(sizeof(ThreadRoot) == 40);
static_assert(offsetof(ThreadNode, next) == 0);
static_assert(offsetof(ThreadNode, startRoutine) == 4);
static_assert(offsetof(ThreadNode, startArg) == 8);
static_assert(offsetof(ThreadNode, startState) == 12);
static_assert(offsetof(ThreadNode, runState) == 16);
static_assert(offsetof(ThreadNode, threadId) == 20);
static_assert(offsetof(ThreadNode, threadHandle) == 24);
static_assert(offsetof(ThreadNode, startedEvent) == 28);
static_assert(offsetof(ThreadNode, endedEvent) == 32);
static_assert(offsetof(ThreadNode, seq) == 36);
static_assert(sizeof(ThreadNode) == 40);
#endif

// The state words are written by one thread and polled by others without the
// registry lock.
inline int32_t LoadState(const int32_t* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }
inline void StoreState(int32_t* word, int32_t value) {
  __atomic_store_n(word, value, __ATOMIC_RELEASE);
}
