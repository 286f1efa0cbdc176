// The CRL listing's progress line: the decode has a line of its own once
// the listing has run past the threshold, and none when it ends before.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>

#include "host/listing_progress.h"
#include "tests/fakes/alloc/failing_new.h"

namespace krohost {
namespace {

// The text written, guarded: the decode's line comes from another thread.
class Screen {
 public:
  ListingProgress::Write Writer() {
    return [this](std::string_view piece) {
      std::lock_guard<std::mutex> lock(mutex_);
      text_.append(piece);
      changed_.notify_all();
    };
  }
  void WaitForText() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !text_.empty(); });
  }
  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
};

TEST(ListingProgress, DecodePastTheThresholdShowsItsLine) {
  Screen screen;
  {
    ListingProgress progress(screen.Writer(), std::chrono::milliseconds(0));
    // The decode ends only once its line is on the screen.
    const kroStatus status = progress.Decode([&] {
      screen.WaitForText();
      return KRO_E_DECODE;
    });
    EXPECT_EQ(status, KRO_E_DECODE);
    EXPECT_EQ(screen.Text(), "\rkro-host: decoding the list");
    progress(3, 3);
  }
  EXPECT_EQ(screen.Text(), "\rkro-host: decoding the list\rkro-host: 3 of 3 entries written\n");
}

// A message after a failed decode or listing starts on a line of its own,
// and nothing of the progress follows it.
TEST(ListingProgress, EndClosesTheShownLineBeforeAMessage) {
  Screen screen;
  const std::string ended = "\rkro-host: decoding the list\n";
  {
    ListingProgress progress(screen.Writer(), std::chrono::milliseconds(0));
    progress.Decode([&] {
      screen.WaitForText();
      return KRO_E_DECODE;
    });
    progress.End();
    EXPECT_EQ(screen.Text(), ended);
    progress(3, 3);
    progress.End();
  }
  EXPECT_EQ(screen.Text(), ended);
}

TEST(ListingProgress, QuickDecodeShowsNothing) {
  Screen screen;
  {
    ListingProgress progress(screen.Writer(), std::chrono::hours(1));
    EXPECT_EQ(progress.Decode([] { return KRO_OK; }), KRO_OK);
    progress(1, 1);
  }
  EXPECT_EQ(screen.Text(), "");
}

TEST(ListingProgress, WithoutScreenTheDecodeStillRuns) {
  ListingProgress progress(ListingProgress::Write(), std::chrono::milliseconds(0));
  int calls = 0;
  EXPECT_EQ(progress.Decode([&] {
    ++calls;
    return KRO_OK;
  }),
            KRO_OK);
  EXPECT_EQ(calls, 1);
}

// The progress line is no part of the answer: a watcher thread that cannot
// be had (here its start's allocation fails) leaves the decode to run
// without it.
TEST(ListingProgress, DecodeRunsWhenItsWatcherCannotStart) {
  Screen screen;
  ListingProgress progress(screen.Writer(), std::chrono::milliseconds(0));
  int calls = 0;
  const auto decode = [&] {
    ++calls;
    return KRO_E_DECODE;
  };
  krofake::FailNextAllocation();
  EXPECT_EQ(progress.Decode(decode), KRO_E_DECODE);
  EXPECT_FALSE(krofake::NextAllocationFails());
  krofake::AllocateNormally();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(screen.Text(), "");
}

// What the decode throws (a failed allocation in the host) leaves Decode
// with its watcher joined; a thread left joinable would end the process.
TEST(ListingProgress, DecodeThatThrowsLeavesNoThreadBehind) {
  Screen screen;
  ListingProgress progress(screen.Writer(), std::chrono::hours(1));
  EXPECT_THROW(progress.Decode([]() -> kroStatus { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(progress.Decode([] { return KRO_OK; }), KRO_OK);
  EXPECT_EQ(screen.Text(), "");
}

}  // namespace
}  // namespace krohost
