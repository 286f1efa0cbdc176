#include "platform/threads/ckro_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/threads/thread_registry.h"

namespace {

TEST(CkroEventTest, UseBeforeInitIsUnavailable) {
  CkroEvent ev;
  EXPECT_EQ(ev.Wait(), KRO_E_UNAVAILABLE);
  EXPECT_EQ(ev.Signal(), KRO_E_UNAVAILABLE);
  EXPECT_EQ(ev.Close(), KRO_OK);
}

TEST(CkroEventTest, InitTwiceCloseTwice) {
  CkroEvent ev;
  EXPECT_EQ(ev.Init(), KRO_OK);
  EXPECT_EQ(ev.Init(), KRO_OK);
  EXPECT_EQ(ev.Close(), KRO_OK);
  EXPECT_EQ(ev.Close(), KRO_OK);
  EXPECT_EQ(ev.Wait(), KRO_E_UNAVAILABLE) << "closed";
}

TEST(CkroEventTest, SignalBeforeWaitIsKeptAndConsumedOnce) {
  CkroEvent ev;
  ASSERT_EQ(ev.Init(), KRO_OK);
  ASSERT_EQ(ev.Signal(), KRO_OK);
  EXPECT_EQ(ev.Wait(), KRO_OK);
  // The signal is used up: a second Wait blocks until the next Signal.
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    ev.Wait();
    released = true;
  });
  SleepMs(50);
  EXPECT_FALSE(released.load());
  ev.Signal();
  waiter.join();
  EXPECT_TRUE(released.load());
}

// Signals given while nobody waits do not count: two collapse into one, as
// on an auto-reset event that is already set. One Wait consumes it and
// leaves the event unsignalled.
TEST(CkroEventTest, TwoSignalsBeforeAWaitCollapseIntoOne) {
  CkroEvent ev;
  ASSERT_EQ(ev.Init(), KRO_OK);
  ASSERT_EQ(ev.Signal(), KRO_OK);
  ASSERT_EQ(ev.Signal(), KRO_OK);
  EXPECT_TRUE(ev.SignalPending());
  EXPECT_EQ(ev.Wait(), KRO_OK);
  EXPECT_FALSE(ev.SignalPending()) << "the second signal is not pending";
  EXPECT_EQ(ev.Waiters(), 0);
  // A second Wait blocks until the next Signal: the waiter is registered
  // before the release is given.
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    ev.Wait();
    released = true;
  });
  while (ev.Waiters() != 1) std::this_thread::yield();
  EXPECT_FALSE(released.load());
  ASSERT_EQ(ev.Signal(), KRO_OK);
  waiter.join();
  EXPECT_TRUE(released.load());
}

TEST(CkroEventTest, OneSignalReleasesExactlyOneOfTwoWaiters) {
  CkroEvent ev;
  ASSERT_EQ(ev.Init(), KRO_OK);
  std::atomic<int> released{0};
  std::thread a([&] { ev.Wait(); ++released; });
  std::thread b([&] { ev.Wait(); ++released; });
  SleepMs(30);
  ev.Signal();
  // The first release may be late on a loaded machine; a second one must
  // not follow.
  for (int i = 0; i < 1000 && released.load() == 0; ++i) SleepMs(10);
  SleepMs(50);
  EXPECT_EQ(released.load(), 1);
  ev.Signal();
  a.join();
  b.join();
  EXPECT_EQ(released.load(), 2);
}

TEST(CkroEventTest, PingPong) {
  CkroEvent ping;
  CkroEvent pong;
  ASSERT_EQ(ping.Init(), KRO_OK);
  ASSERT_EQ(pong.Init(), KRO_OK);
  constexpr int kRounds = 5000;
  int value = 0;  // handed back and forth, guarded by the events alone
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      ASSERT_EQ(ping.Wait(), KRO_OK);
      ++value;
      ASSERT_EQ(pong.Signal(), KRO_OK);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_EQ(ping.Signal(), KRO_OK);
    ASSERT_EQ(pong.Wait(), KRO_OK);
    ASSERT_EQ(value, i + 1);
  }
  other.join();
}

}  // namespace
