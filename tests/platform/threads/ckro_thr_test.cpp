/*
 * Exercises the CkroThr thread base through a Worker subclass, and the TkroThreadMethod adapter
 * through an Owner that points it at its own members. The tests pin down the life cycle. Start is
 * refused while the thread lives. Stop calls OnStop once, and calls OnStopTimeout only when the
 * body keeps running. A repeated Stop is harmless, and an ended thread can be started again.
 * Destroying a running object stops it without calling either notice.
 */
#include "platform/threads/ckro_thr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/threads/thread_registry.h"
#include "platform/threads/tkro_thread_method.h"

namespace {

using namespace std::chrono_literals;

// A worker whose body polls IsRunning, or ignores stops for `ignoreFor`.
class Worker : public CkroThr {
 public:
  // Stops the thread before the members go away; the destruction test expects this stop to call
  // neither OnStop nor OnStopTimeout.
  ~Worker() override { StopQuietly(); }

  // Counts every entry. With returnAtOnce set the body ends by itself; otherwise it first ignores
  // stops for ignoreFor and then polls IsRunning until Stop clears it.
  uint32_t Run() override {
    ++runs;
    if (returnAtOnce) return 0;
    const auto begin = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - begin < ignoreFor) SleepMs(5);
    while (IsRunning()) SleepMs(1);
    return 0;
  }
  uint32_t OnStop() override {
    ++stopNotices;
    if (noticeSink != nullptr) ++*noticeSink;
    return KRO_OK;
  }
  uint32_t OnStopTimeout() override {
    ++timeoutNotices;
    if (noticeSink != nullptr) ++*noticeSink;
    return KRO_OK;
  }

  std::chrono::milliseconds ignoreFor{0};
  bool returnAtOnce = false;
  // Atomic because the worker thread increments it while the test thread reads it.
  std::atomic<int> runs{0};
  int stopNotices = 0;
  int timeoutNotices = 0;
  // Counts both notices beyond the object's life.
  std::atomic<int>* noticeSink = nullptr;
};

TEST(CkroThrTest, StopOfANeverStartedObject) {
  Worker w;
  EXPECT_EQ(w.Stop(), KRO_OK);
  EXPECT_EQ(w.stopNotices, 0);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_FALSE(w.IsAlive());
  EXPECT_EQ(w.Join(), KRO_OK);
}

TEST(CkroThrTest, StartRunsStopNotifiesOnceAndJoins) {
  Worker w;
  ASSERT_EQ(w.Start(), KRO_OK);
  EXPECT_TRUE(w.IsAlive());
  EXPECT_TRUE(w.IsRunning());
  EXPECT_EQ(w.Stop(), KRO_OK);
  EXPECT_EQ(w.Stop(), KRO_OK);
  EXPECT_EQ(w.stopNotices, 1);
  EXPECT_EQ(w.timeoutNotices, 0);
  EXPECT_FALSE(w.IsAlive());
  EXPECT_EQ(w.runs.load(), 1);
}

TEST(CkroThrTest, BodyThatReturnsOnItsOwn) {
  Worker w;
  w.returnAtOnce = true;
  ASSERT_EQ(w.Start(), KRO_OK);
  while (w.IsAlive()) SleepMs(1);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_EQ(w.Stop(), KRO_OK);
  EXPECT_EQ(w.stopNotices, 0) << "a finished body needs no stop notice";
  // The destructor joins the thread.
}

// The body ignores stops for 3 s, so Stop waits at least 2 s, gives up, sends both notices and
// still returns with the thread no longer alive.
TEST(CkroThrTest, BodyIgnoringTheStopGetsTheTimeoutNotice) {
  Worker w;
  w.ignoreFor = 3000ms;
  ASSERT_EQ(w.Start(), KRO_OK);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(w.Stop(), KRO_OK);
  const auto took = std::chrono::steady_clock::now() - begin;
  EXPECT_EQ(w.stopNotices, 1);
  EXPECT_EQ(w.timeoutNotices, 1);
  EXPECT_FALSE(w.IsAlive());
  EXPECT_GE(took, 2000ms);
}

// Three starts in turn: one stopped while running, one that ends by itself, and one that is
// restarted after the ended thread.
TEST(CkroThrTest, StartIsRefusedWhileAliveAndRestartsAnEndedThread) {
  Worker w;
  ASSERT_EQ(w.Start(), KRO_OK);
  EXPECT_EQ(w.Start(), KRO_E_FAILED) << "its thread still runs";
  ASSERT_EQ(w.Stop(), KRO_OK);

  w.returnAtOnce = true;
  ASSERT_EQ(w.Start(), KRO_OK);
  while (w.IsAlive()) SleepMs(1);
  w.returnAtOnce = false;
  // The ended thread is joined and the flags reset, so Stop works again.
  ASSERT_EQ(w.Start(), KRO_OK);
  EXPECT_TRUE(w.IsRunning());
  EXPECT_EQ(w.Stop(), KRO_OK);
  // Two, from the first and third runs; the second run ended without a Stop.
  EXPECT_EQ(w.stopNotices, 2);
  EXPECT_EQ(w.runs.load(), 3);
}

// Fifty rounds to catch races. Each round waits until the body has begun, so delete always meets a
// live thread.
TEST(CkroThrTest, DestroyingARunningThreadObjectStopsWithoutNotices) {
  std::atomic<int> notices{0};
  std::atomic<int> runs{0};
  for (int i = 0; i < 50; ++i) {
    auto* w = new Worker;
    w->noticeSink = &notices;
    ASSERT_EQ(w->Start(), KRO_OK);
    while (w->runs.load() == 0) SleepMs(1);
    // The loop above guarantees runs is 1 here, so the total must reach exactly 50.
    runs += w->runs.load();
    delete w;  // must neither hang nor call a notification
  }
  EXPECT_EQ(runs.load(), 50);
  EXPECT_EQ(notices.load(), 0) << "neither OnStop nor OnStopTimeout on destruction";
}

// Points its TkroThreadMethod at its own Body and Stopping members in the constructor, before any
// Start can run them.
class Owner {
 public:
  Owner() {
    thread.target = this;
    thread.runMember = &Owner::Body;
    thread.stopMember = &Owner::Stopping;
  }
  // Polls the adapter's IsRunning, so it ends once Stop is called on the thread member.
  unsigned Body() {
    while (thread.IsRunning()) SleepMs(1);
    return 0;
  }
  unsigned Stopping() {
    ++stops;
    if (stopSink != nullptr) ++*stopSink;
    return KRO_OK;
  }

  int stops = 0;
  std::atomic<int>* stopSink = nullptr;  // counts stops beyond the owner's life
  // Declared last, so it is destroyed first and its thread stops while stops and stopSink still
  // exist.
  TkroThreadMethod<Owner> thread;
};

TEST(TkroThreadMethodTest, RunsMembersOfItsOwner) {
  Owner owner;
  ASSERT_EQ(owner.thread.Start(), KRO_OK);
  EXPECT_TRUE(owner.thread.IsRunning());
  EXPECT_EQ(owner.thread.Stop(), KRO_OK);
  EXPECT_EQ(owner.stops, 1);
  // No stop-timeout member was set, so the adapter answers KRO_OK without calling anything.
  EXPECT_EQ(owner.thread.OnStopTimeout(), KRO_OK) << "an empty member gives KRO_OK";
}

TEST(TkroThreadMethodTest, WithoutTargetTheThreadStartsAndEnds) {
  TkroThreadMethod<Owner> lone;
  // Without a target, Run and OnStop called directly give KRO_E_INVALID_ARG, yet Start still
  // succeeds and the thread ends on its own.
  EXPECT_EQ(lone.Run(), KRO_E_INVALID_ARG);
  EXPECT_EQ(lone.OnStop(), KRO_E_INVALID_ARG);
  ASSERT_EQ(lone.Start(), KRO_OK);
  while (lone.IsAlive()) SleepMs(1);
  EXPECT_FALSE(lone.IsRunning());
  EXPECT_EQ(lone.Join(), KRO_OK);
}

TEST(TkroThreadMethodTest, OwnerDestroyedWhileItsThreadRuns) {
  std::atomic<int> stops{0};
  for (int i = 0; i < 20; ++i) {
    auto* owner = new Owner;
    owner->stopSink = &stops;
    ASSERT_EQ(owner->thread.Start(), KRO_OK);
    delete owner;
  }
  EXPECT_EQ(stops.load(), 0) << "the stop member is not called on destruction";
}

}  // namespace
