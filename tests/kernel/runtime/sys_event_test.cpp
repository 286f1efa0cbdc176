/*
 * Tests SysEvent, an event created with a manual-reset flag and an initial-state flag. Its wait
 * takes a timeout in milliseconds and returns KRO_WAIT_OBJECT_0, KRO_WAIT_TIMEOUT or
 * KRO_WAIT_FAILED. An auto-reset event is used up by the wait it releases and frees one waiter per
 * set. A manual-reset event stays set until it is reset.
 */
#include "kernel/runtime/sys_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(SysEventTest, WaitResultsKeepWindowsValues) {
  SysEvent* ev = SysEventCreate(false, false);
  ASSERT_NE(ev, nullptr);
  // A timeout of 0 only checks the state, while 20 waits briefly on an event that was created
  // unset.
  EXPECT_EQ(SysEventWait(ev, 0), KRO_WAIT_TIMEOUT);
  EXPECT_EQ(SysEventWait(ev, 20), KRO_WAIT_TIMEOUT);
  EXPECT_EQ(SysEventSet(ev), 0);
  EXPECT_EQ(SysEventWait(ev, 0), KRO_WAIT_OBJECT_0);
  EXPECT_EQ(SysEventWait(nullptr, 0), KRO_WAIT_FAILED);
  EXPECT_EQ(SysEventClose(ev), 0);
}

TEST(SysEventTest, AutoResetIsConsumedManualResetStays) {
  SysEvent* autoEv = SysEventCreate(false, true);
  SysEvent* manualEv = SysEventCreate(true, true);
  EXPECT_EQ(SysEventWait(autoEv, 0), KRO_WAIT_OBJECT_0);
  EXPECT_EQ(SysEventWait(autoEv, 0), KRO_WAIT_TIMEOUT);
  EXPECT_EQ(SysEventWait(manualEv, 0), KRO_WAIT_OBJECT_0);
  EXPECT_EQ(SysEventWait(manualEv, 0), KRO_WAIT_OBJECT_0);
  EXPECT_EQ(SysEventReset(manualEv), 0);
  EXPECT_EQ(SysEventWait(manualEv, 0), KRO_WAIT_TIMEOUT);
  SysEventClose(autoEv);
  SysEventClose(manualEv);
}

TEST(SysEventTest, SetFromAnotherThreadReleasesAnInfiniteWait) {
  SysEvent* ev = SysEventCreate(true, false);
  std::thread t([&] { SysEventSet(ev); });
  EXPECT_EQ(SysEventWait(ev, KRO_INFINITE), KRO_WAIT_OBJECT_0);
  t.join();
  SysEventClose(ev);
}

TEST(SysEventTest, AutoResetReleasesOneWaiterPerSet) {
  SysEvent* ev = SysEventCreate(false, false);
  std::atomic<int> released{0};
  // Both threads wait up to 2000 ms, and the single set must release exactly one of them while the
  // other times out.
  std::thread a([&] { if (SysEventWait(ev, 2000) == KRO_WAIT_OBJECT_0) ++released; });
  std::thread b([&] { if (SysEventWait(ev, 2000) == KRO_WAIT_OBJECT_0) ++released; });
  SysEventSet(ev);
  a.join();
  b.join();
  EXPECT_EQ(released.load(), 1);
  SysEventClose(ev);
}

// Two sets given while two threads wait release both, however soon the
// second follows the first (the first released thread may not have run yet).
TEST(SysEventTest, AutoResetSetsInARowReleaseAsManyWaiters) {
  for (int round = 0; round < 20; ++round) {
    SysEvent* ev = SysEventCreate(false, false);
    ASSERT_NE(ev, nullptr);
    std::atomic<int> released{0};
    // The limit only keeps a lost set from hanging the test.
    auto wait = [&] {
      if (SysEventWait(ev, 10000) == KRO_WAIT_OBJECT_0) ++released;
    };
    std::thread a(wait);
    std::thread b(wait);
    while (SysEventWaiterCount(ev) < 2) std::this_thread::yield();
    // The loop just above waits until both threads are inside the wait, so these two sets each
    // meet a waiter.
    SysEventSet(ev);
    SysEventSet(ev);
    a.join();
    b.join();
    ASSERT_EQ(released.load(), 2) << "round " << round;
    // An auto-reset set does not add up, so after two waiters each used one set, nothing is left
    // to release.
    EXPECT_EQ(SysEventWait(ev, 0), KRO_WAIT_TIMEOUT) << "both sets were used up";
    SysEventClose(ev);
  }
}

}  // namespace
