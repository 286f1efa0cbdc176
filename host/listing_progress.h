// The progress line of a long CRL listing on standard error: once the
// listing, the decode included, has run a second, "decoding the list"
// while the decode runs and then the entries written, a line at most every
// 200 ms and always the last page's. Shown only on a terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "kernel/runtime/kro_status.h"

namespace krohost {

class ListingProgress {
 public:
  using Write = std::function<void(std::string_view)>;

  // On standard error when it is a terminal, after a second.
  ListingProgress();
  // `write` takes each piece of text; nothing is written before `after`
  // has passed since construction.
  ListingProgress(Write write, std::chrono::milliseconds after);
  // Ends a shown line with a line feed.
  ~ListingProgress();
  // Ends a shown line now, so a message can follow on a line of its own;
  // nothing more is shown after.
  void End();
  ListingProgress(const ListingProgress&) = delete;
  ListingProgress& operator=(const ListingProgress&) = delete;

  // Runs `decode` on the calling thread; while it runs, a second thread
  // writes the decode's line once the listing has run for `after`.
  kroStatus Decode(const std::function<kroStatus()>& decode);

  // After each page: the entries written so far and the list's total.
  void operator()(uint64_t written, uint64_t total);

 private:
  using Clock = std::chrono::steady_clock;
  Write write_;
  std::chrono::milliseconds after_;
  Clock::time_point start_;
  Clock::time_point last_{};
  bool shown_ = false;
  std::mutex mutex_;
  std::condition_variable decoded_;
};

}  // namespace krohost
