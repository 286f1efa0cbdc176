/*
 * Tests EventMutex, a lock record over a pthread mutex in its section field. Its init, lock,
 * unlock and destroy calls return 0 on success and -1 for a null record or unknown mode.
 * EventMutexGuard holds a record for one scope. Mode 1 is reentrant and is what the static
 * initialiser gives, while mode 0 counts holds in busy. Ranked records must be taken in ascending
 * rank, which is checked in debug and sanitizer builds; re-entry and unranked records pass.
 */
#include "kernel/runtime/event_mutex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(EventMutexTest, RefusesNullRecordAndUnknownMode) {
  EXPECT_EQ(EventMutexInit(nullptr, 1), -1);
  EXPECT_EQ(EventMutexLock(nullptr), -1);
  EXPECT_EQ(EventMutexUnlock(nullptr), -1);
  EXPECT_EQ(EventMutexDestroy(nullptr), -1);

  // Filling the record with 0xAB makes any byte written by the refused init visible.
  alignas(EventMutex) unsigned char raw[sizeof(EventMutex)];
  std::memset(raw, 0xAB, sizeof raw);
  EXPECT_EQ(EventMutexInit(reinterpret_cast<EventMutex*>(raw), 2), -1);
  for (unsigned char b : raw) ASSERT_EQ(b, 0xAB) << "mode 2 must touch nothing";
}

TEST(EventMutexTest, ModeOneIsReentrant) {
  EventMutex m;
  ASSERT_EQ(EventMutexInit(&m, 1), 0);
  EXPECT_EQ(EventMutexLock(&m), 0);
  EXPECT_EQ(EventMutexLock(&m), 0);
  EXPECT_EQ(EventMutexUnlock(&m), 0);
  // Still held once: another thread cannot take it.
  bool taken = false;
  // The probe calls trylock on the raw section mutex rather than EventMutexLock, so the other
  // thread never blocks.
  std::thread t([&] { taken = pthread_mutex_trylock(&m.section) == 0; });
  t.join();
  EXPECT_FALSE(taken);
  EXPECT_EQ(EventMutexUnlock(&m), 0);
  EXPECT_EQ(EventMutexDestroy(&m), 0);
}

TEST(EventMutexTest, StaticInitialiserIsAModeOneLock) {
  // Only the macro sets this record up, with no EventMutexInit call, and it must work at once as a
  // mode 1 lock.
  static EventMutex m = KRO_EVENT_MUTEX_INIT;
  EXPECT_EQ(m.mode, 1);
  EXPECT_EQ(EventMutexLock(&m), 0);
  EXPECT_EQ(EventMutexLock(&m), 0);
  EXPECT_EQ(EventMutexUnlock(&m), 0);
  EXPECT_EQ(EventMutexUnlock(&m), 0);
}

TEST(EventMutexTest, ModeZeroTracksBusy) {
  EventMutex m;
  ASSERT_EQ(EventMutexInit(&m, 0), 0);
  // In mode 0, busy moves from 0 to 1 on lock and back to 0 on unlock.
  EXPECT_EQ(m.busy.load(), 0);
  EXPECT_EQ(EventMutexLock(&m), 0);
  EXPECT_EQ(m.busy.load(), 1);
  EXPECT_EQ(EventMutexUnlock(&m), 0);
  EXPECT_EQ(m.busy.load(), 0);
  EXPECT_EQ(EventMutexDestroy(&m), 0);
}

TEST(EventMutexTest, SerialisesThreadsInBothModes) {
  for (int mode : {0, 1}) {
    EventMutex m;
    ASSERT_EQ(EventMutexInit(&m, mode), 0);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        // Four threads each add 10000 to a plain long. Only real mutual exclusion gives exactly
        // 40000.
        for (int i = 0; i < 10000; ++i) {
          EventMutexGuard guard(&m);
          ++counter;
        }
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 40000) << "mode " << mode;
    EventMutexDestroy(&m);
  }
}

TEST(EventMutexGuardTest, ReleasesWhenAnExceptionPasses) {
  EventMutex m = KRO_EVENT_MUTEX_INIT;
  try {
    EventMutexGuard guard(&m);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  bool taken = false;
  std::thread t([&] {
    // The probe unlocks again if it got the lock, so the record is not left held when it goes out
    // of scope.
    taken = pthread_mutex_trylock(&m.section) == 0;
    if (taken) pthread_mutex_unlock(&m.section);
  });
  t.join();
  EXPECT_TRUE(taken);
}

// A guard over no record locks and releases nothing: a lock the thread holds
// through another guard stays held across the null guard's Release and end.
TEST(EventMutexGuardTest, NullPointerIsANoOp) {
  EventMutex held = KRO_EVENT_MUTEX_INIT;
  const auto heldElsewhere = [&held] {
    int rc = 0;
    std::thread([&] {
      rc = pthread_mutex_trylock(&held.section);
      if (rc == 0) pthread_mutex_unlock(&held.section);
    }).join();
    // EBUSY separates a lock held by another thread from any other trylock failure.
    return rc == EBUSY;
  };
  {
    EventMutexGuard outer(&held);
    {
      EventMutexGuard guard(nullptr);
      guard.Release();
      guard.Release();
      EXPECT_TRUE(heldElsewhere());
    }
    EXPECT_TRUE(heldElsewhere());
  }
  EXPECT_FALSE(heldElsewhere());
}

// The lock order of lock_order.h, checked in debug and sanitizer builds.
TEST(LockOrderTest, RanksAscendAndReentryIsFree) {
  EventMutex facet = KRO_EVENT_MUTEX_INIT_RANKED(kLockFacet);
  EventMutex model = KRO_EVENT_MUTEX_INIT_RANKED(kLockModel);
  EventMutex registry = KRO_EVENT_MUTEX_INIT_RANKED(kLockRegistry);
  EventMutex unranked = KRO_EVENT_MUTEX_INIT;
  EventMutexGuard a(&facet);
  EventMutexGuard b(&model);
  EventMutexGuard c(&registry);
  EventMutexGuard again(&model);  // re-entry under a higher rank: allowed
  EventMutexGuard free(&unranked);
  SUCCEED();
}

// Takes `first`, then `second`, each as a fresh ranked lock.
void TakeInOrder(KroLockRank first, KroLockRank second) {
  EventMutex a = KRO_EVENT_MUTEX_INIT_RANKED(first);
  EventMutex b = KRO_EVENT_MUTEX_INIT_RANKED(second);
  EventMutexGuard ga(&a);
  EventMutexGuard gb(&b);
}

TEST(LockOrderDeathTest, ALowerOrEqualRankUnderAHeldOneAborts) {
  if (!LockOrderChecked()) GTEST_SKIP() << "the order is checked in debug and sanitizer builds";
  // The threadsafe style re-runs the test binary for each death check, which suits a process that
  // may already have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Taking model (rank 30) and then facet (rank 10) must abort with a message that names both
  // ranks.
  EXPECT_DEATH(TakeInOrder(kLockModel, kLockFacet),
               "lock order: a lock of rank 10 taken while one of rank 30 is held");
  // KernelLock and SchemaLock share a rank: neither is taken under the other.
  EXPECT_DEATH(TakeInOrder(kLockKernel, kLockSchema), "rank 20 taken while one of rank 20");
  // Facet then export goes up in rank and must return normally.
  TakeInOrder(kLockFacet, kLockExport);
}

}  // namespace
