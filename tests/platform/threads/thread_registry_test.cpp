/*
 * Tests the thread registry: a root, __thrRoot, exported by the executable and listing one
 * ThreadNode per thread, whose main node main sets up before the tests run. Nodes are created,
 * which pushes them at the front of the list with a rising sequence number, then started with a
 * routine, waited on, asked to stop and joined. The join is what destroys a started node, while a
 * node never started is destroyed directly. Most refusals return 87, and the refusals table also
 * expects that code in the thread's error record.
 */
#include "platform/threads/thread_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>

#include "kernel/runtime/error_record.h"
#include "kernel/runtime/sys_event.h"
#include "kernel/runtime/thread_binding.h"

// Declared with C linkage so the tests can read and change the root's list and counters directly;
// Listed and the sequence test take RegistryLockGuard around such access.
extern "C" ThreadRoot __thrRoot;

namespace {

// Walks the list under the registry lock, so a test can tell whether a node was unlinked.
bool Listed(const ThreadNode* node) {
  RegistryLockGuard guard;
  for (ThreadNode* n = __thrRoot.head; n != nullptr; n = n->next) {
    if (n == node) return true;
  }
  return false;
}

// The thread argument carries an integer rather than a pointer, and the routine returns that
// integer as its exit code.
int ReturnArg(void* arg) { return static_cast<int>(reinterpret_cast<intptr_t>(arg)); }

// Ends through ExitCurrentThread instead of returning, so the join test can show that both paths
// deliver the same exit code.
int ExitWithArg(void* arg) { ExitCurrentThread(static_cast<int>(reinterpret_cast<intptr_t>(arg))); }

// Runs until its node shows a stop request; records whether it saw one.
struct StopWatch {
  std::atomic<ThreadNode*> node{nullptr};
  std::atomic<bool> sawStop{false};
  std::atomic<bool> entered{false};
};

// Spins while IsThreadStopRequested gives 0. It records a stop only for the value 1, so any other
// nonzero answer, such as the -1 of a refused node, leaves sawStop false.
int RunUntilStopped(void* arg) {
  auto* w = static_cast<StopWatch*>(arg);
  w->entered = true;
  ThreadNode* self = FindCurrentThreadNode();
  while (IsThreadStopRequested(self) == 0) SleepMs(1);
  w->sawStop = IsThreadStopRequested(self) == 1;
  // A fixed value, so the join can tell the routine's own result came back.
  return 7;
}

TEST(ThreadRegistryTest, ExecutableOwnsTheExportedRoot) {
  EXPECT_TRUE(IsRootOwner());
  EXPECT_EQ(BoundThreadRoot(), &__thrRoot);
  ThreadNode* self = FindCurrentThreadNode();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self, __thrRoot.mainNode);
  EXPECT_EQ(self->seq, 0);
  // 1 for the running main thread; the join test shows -1 once a thread has ended.
  EXPECT_EQ(LoadState(&self->runState), 1);
  EXPECT_EQ(EnsureThreadRoot(), -1) << "a root with nodes is not set up again";
}

TEST(ThreadRegistryTest, NodesArePushedAtTheFrontWithRisingSeq) {
  ThreadNode* a = CreateThreadNode();
  ThreadNode* b = CreateThreadNode();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(__thrRoot.head, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(b->seq, a->seq + 1);
  EXPECT_EQ(LoadState(&a->startState), -1);
  EXPECT_EQ(LoadState(&a->threadId), -1);
  // Never-started nodes are destroyed directly with result 0; both are removed so the list is as
  // it was.
  EXPECT_EQ(DestroyThreadNode(a), 0);
  EXPECT_EQ(DestroyThreadNode(b), 0);
  EXPECT_FALSE(Listed(a));
}

// Simulates the wrap under the lock. The next node takes the limit 0x0FFFFFFF and sets seqWrapped.
// After that, numbers restart at the lowest one that no listed node carries, starting from 1.
TEST(ThreadRegistryTest, SequenceWrapsToLowestFreeNumber) {
  int32_t savedSeq;
  int32_t savedWrapped;
  {
    RegistryLockGuard guard;
    savedSeq = __thrRoot.lastSeq;
    savedWrapped = __thrRoot.seqWrapped;
    // One below the limit, so the next node gets the limit itself.
    __thrRoot.lastSeq = 0x0FFFFFFE;
    __thrRoot.seqWrapped = 0;
  }
  ThreadNode* last = CreateThreadNode();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->seq, 0x0FFFFFFF);
  EXPECT_EQ(__thrRoot.seqWrapped, 1);
  ThreadNode* first = CreateThreadNode();
  EXPECT_EQ(first->seq, 1);
  ThreadNode* second = CreateThreadNode();
  EXPECT_EQ(second->seq, 2);
  DestroyThreadNode(first);
  ThreadNode* reused = CreateThreadNode();
  EXPECT_EQ(reused->seq, 1) << "the lowest number no listed node carries";
  // The counters are restored under the lock so later tests see the real sequence state.
  for (ThreadNode* n : {last, second, reused}) DestroyThreadNode(n);
  {
    RegistryLockGuard guard;
    __thrRoot.lastSeq = savedSeq;
    __thrRoot.seqWrapped = savedWrapped;
  }
}

// A private root on the stack keeps NextThreadSeq away from the real list; its choice is read back
// from lastSeq. With 1 and 2 listed the lowest free number is 3; with 1 and 0x0FFFFFFE listed it
// is 2.
TEST(ThreadRegistryTest, AfterTheWrapEveryListedNumberIsSkipped) {
  ThreadNode n1{};
  ThreadNode n2{};
  n1.seq = 1;
  n2.seq = 2;
  n1.next = &n2;
  ThreadRoot root{};
  root.head = &n1;
  root.seqWrapped = 1;
  NextThreadSeq(&root);
  EXPECT_EQ(root.lastSeq, 3);
  n2.seq = 0x0FFFFFFE;
  n1.seq = 1;
  NextThreadSeq(&root);
  EXPECT_EQ(root.lastSeq, 2);
}

// The result is seconds times 1000 plus nanoseconds divided by 1000000, truncated. For example {1,
// -1000000} gives 1000 - 1 = 999, and {4294967, 295000000} gives 4294967000 + 295 = 4294967295. A
// negative total fails, and so does anything above 0xFFFFFFFF, including seconds whose product
// with 1000 would overflow int64.
TEST(ThreadRegistryTest, TimeoutConversionTable) {
  struct Case {
    ThreadTimeout timeout;
    bool ok;
    uint32_t ms;
  };
  const Case cases[] = {
      {{0, 999999}, true, 0},
      {{0, 1000000}, true, 1},
      {{2, 0}, true, 2000},
      {{1, -1000000}, true, 999},
      {{-1, 0}, false, 0},
      {{0, -1000000}, false, 0},
      {{4294967, 295000000}, true, 0xFFFFFFFFu},  // exactly INFINITE
      {{4294967, 296000000}, false, 0},           // one millisecond more
      {{INT64_MAX, 0}, false, 0},                 // would overflow when multiplied
      {{INT64_MIN, 0}, false, 0},
      {{INT64_MAX / 1000, 999999999}, false, 0},
  };
  for (const auto& c : cases) {
    // Seeded with a nonzero value; the output is only checked when the conversion reports success.
    uint32_t ms = 12345;
    EXPECT_EQ(ThreadTimeoutToMs(c.timeout, &ms), c.ok) << c.timeout.seconds << "s " << c.timeout.nanoseconds;
    if (c.ok) {
      EXPECT_EQ(ms, c.ms) << c.timeout.seconds << "s " << c.timeout.nanoseconds;
    }
  }
}

// Whether the routine returns or calls ExitCurrentThread, its value comes back as the join's exit
// code, and runState reads -1 once the thread has ended.
TEST(ThreadRegistryTest, ExitCodeComesBackThroughTheJoin) {
  for (auto routine : {&ExitWithArg, &ReturnArg}) {
    ThreadNode* node = StartNewThread(routine, reinterpret_cast<void*>(intptr_t{0x1234}));
    ASSERT_NE(node, nullptr);
    // Exactly 0xFFFFFFFF ms, the largest timeout the conversion accepts.
    const ThreadTimeout forever{4294967, 295000000};
    EXPECT_EQ(WaitThreadEnded(node, &forever), 0u);
    EXPECT_EQ(LoadState(&node->runState), -1);
    uint32_t code = 0;
    EXPECT_EQ(JoinThreadNode(node, &code), 0);
    EXPECT_EQ(code, 0x1234u);
  }
}

TEST(ThreadRegistryTest, EndedThreadWaitsReturnAtOnce) {
  ThreadNode* node = StartNewThread(&ReturnArg, nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(WaitThreadStarted(node), 0);
  const ThreadTimeout forever{4294967, 295000000};
  ASSERT_EQ(WaitThreadEnded(node, &forever), 0u);
  const ThreadTimeout none{0, 0};
  // Once the thread has ended, waits return 0 at once, whatever the timeout.
  EXPECT_EQ(WaitThreadEnded(node, &none), 0u);
  const ThreadTimeout bad{-1, 0};
  EXPECT_EQ(WaitThreadEnded(node, &bad), 0u) << "an ended thread is not waited for";
  EXPECT_EQ(WaitThreadStarted(node), 0);
  // 0 once the thread has ended, just as for a node that never started; the timeout test shows 1
  // while it runs.
  EXPECT_EQ(HasThreadBegun(node), 0);
  EXPECT_EQ(JoinThreadNode(node, nullptr), 0) << "a NULL exit-code pointer still joins";
}

// The stop is requested right after the start, possibly before the routine runs, twenty times
// over; the request must not be lost, so the routine still enters, sees 1 and returns 7.
TEST(ThreadRegistryTest, StopRequestedRightAfterStartReachesTheRoutine) {
  for (int i = 0; i < 20; ++i) {
    StopWatch watch;
    ThreadNode* node = CreateThreadNode();
    ASSERT_EQ(StartThreadNode(node, &RunUntilStopped, &watch), 0);
    EXPECT_EQ(RequestThreadStop(node), 0);
    uint32_t code = 0;
    ASSERT_EQ(JoinThreadNode(node, &code), 0);
    EXPECT_TRUE(watch.entered);
    EXPECT_TRUE(watch.sawStop);
    EXPECT_EQ(code, 7u);
  }
}

TEST(ThreadRegistryTest, RunningThreadTimesOutThenEnds) {
  StopWatch watch;
  ThreadNode* node = StartNewThread(&RunUntilStopped, &watch);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(WaitThreadStarted(node), 0);
  EXPECT_EQ(HasThreadBegun(node), 1);
  EXPECT_EQ(IsThreadStopRequested(node), 0);
  const ThreadTimeout brief{0, 20000000};
  // A 20 ms wait on a thread that ends only on request times out and records 258 as the system
  // code.
  EXPECT_EQ(WaitThreadEnded(node, &brief), KRO_WAIT_TIMEOUT);
  EXPECT_EQ(GetThreadErrorRecord()->systemCode, 258);
  EXPECT_EQ(DestroyThreadNode(node), -1) << "a started node is destroyed only by the join";
  EXPECT_TRUE(Listed(node));
  EXPECT_EQ(StartThreadNode(node, &ReturnArg, nullptr), 87) << "already started";
  EXPECT_EQ(RequestThreadStop(node), 0);
  EXPECT_EQ(IsThreadStopRequested(node), 1);
  EXPECT_EQ(JoinThreadNode(node, nullptr), 0);
}

TEST(ThreadRegistryTest, RefusalsTable) {
  ThreadNode* created = CreateThreadNode();
  ASSERT_NE(created, nullptr);
  const ThreadTimeout t{0, 0};
  // Clears the error record first, so the checks at the end see only what these refusals left.
  SetThreadError(0, 0, nullptr, 0);
  EXPECT_EQ(WaitThreadStarted(created), 87);
  EXPECT_EQ(WaitThreadEnded(created, &t), 87u);
  // Unlike the other calls, this one refuses an unstarted node with -1 rather than 87.
  EXPECT_EQ(IsThreadStopRequested(created), -1);
  EXPECT_EQ(RequestThreadStop(created), 87);
  EXPECT_EQ(JoinThreadNode(created, nullptr), 87);
  EXPECT_EQ(HasThreadBegun(nullptr), 87);
  EXPECT_EQ(HasThreadBegun(created), 0);
  EXPECT_EQ(DestroyThreadNode(nullptr), 87);
  EXPECT_EQ(DestroyThreadNode(__thrRoot.mainNode), 87);
  EXPECT_EQ(GetThreadErrorRecord()->systemCode, 87);
  EXPECT_STREQ(GetThreadErrorRecord()->text, "Lasterror");
  EXPECT_EQ(DestroyThreadNode(created), 0) << "a created node is destroyed directly";
}

// Joins its own node from inside the thread and stores the result, which the main thread checks
// after its own join.
int JoinSelf(void* arg) {
  auto* result = static_cast<std::atomic<int>*>(arg);
  ThreadNode* self = FindCurrentThreadNode();
  *result = JoinThreadNode(self, nullptr);
  return 0;
}

TEST(ThreadRegistryTest, JoinRefusesTheMainNodeAndTheCallersOwnNode) {
  ThreadNode* main = __thrRoot.mainNode;
  EXPECT_EQ(JoinThreadNode(main, nullptr), 87);
  EXPECT_EQ(LoadState(&main->startState), 0) << "the main node stays as it is";
  std::atomic<int> selfJoin{0};
  ThreadNode* node = StartNewThread(&JoinSelf, &selfJoin);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(JoinThreadNode(node, nullptr), 0);
  EXPECT_EQ(selfJoin.load(), 87);
}

// A thread made with pthread_create has no node; ExitCurrentThread still ends it, and its code
// arrives as the pthread exit value.
TEST(ThreadRegistryTest, ExitOfAnUnregisteredThreadJustEndsIt) {
  pthread_t t;
  ASSERT_EQ(pthread_create(
                &t, nullptr, [](void*) -> void* { ExitCurrentThread(5); }, nullptr),
            0);
  void* value = nullptr;
  ASSERT_EQ(pthread_join(t, &value), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(value), 5);
}

TEST(ThreadRegistryTest, EveryThreadFindsItsOwnNode) {
  std::atomic<ThreadNode*> found{nullptr};
  // The lambda captures nothing, so it converts to the plain routine pointer that StartNewThread
  // takes.
  ThreadNode* node = StartNewThread(
      [](void* arg) -> int {
        static_cast<std::atomic<ThreadNode*>*>(arg)->store(FindCurrentThreadNode());
        return 0;
      },
      &found);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(JoinThreadNode(node, nullptr), 0);
  EXPECT_EQ(found.load(), node);
  // The main thread still maps to the main node after another thread has registered and ended.
  EXPECT_EQ(FindCurrentThreadNode(), __thrRoot.mainNode);
}

TEST(ThreadRegistryTest, YieldAndSleepReturnZero) {
  EXPECT_EQ(YieldThread(), 0);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(SleepMs(15), 0);
  // SleepMs must sleep at least the requested time.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(15));
}

}  // namespace
