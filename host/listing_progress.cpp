#include "host/listing_progress.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace krohost {

namespace {

void ToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

ListingProgress::ListingProgress()
    : ListingProgress(isatty(STDERR_FILENO) == 1 ? Write(ToStandardError) : Write(),
                      std::chrono::seconds(1)) {}

ListingProgress::ListingProgress(Write write, std::chrono::milliseconds after)
    : write_(std::move(write)), after_(after), start_(Clock::now()) {}

ListingProgress::~ListingProgress() { End(); }

void ListingProgress::End() {
  if (shown_) write_("\n");
  shown_ = false;
  write_ = Write();
}

kroStatus ListingProgress::Decode(const std::function<kroStatus()>& decode) {
  if (!write_) return decode();
  bool done = false;
  std::thread watcher;
  try {
    watcher = std::thread([this, &done] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (decoded_.wait_until(lock, start_ + after_, [&done] { return done; })) return;
      shown_ = true;
      // What escapes a thread's function ends the process: a line that
      // cannot be written is left out.
      try {
        write_("\rkro-host: decoding the list");
      } catch (...) {
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had (out of memory or of threads): the decode runs
    // without its line.
  } catch (const std::bad_alloc&) {
  }
  if (!watcher.joinable()) return decode();
  // The watcher is joined however the decode ends: a thread still joinable
  // at its destruction ends the process.
  const auto stopWatcher = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done = true;
    }
    decoded_.notify_one();
    watcher.join();
  };
  kroStatus status = KRO_E_FAILED;
  try {
    status = decode();
  } catch (...) {
    stopWatcher();
    throw;
  }
  stopWatcher();
  return status;
}

void ListingProgress::operator()(uint64_t written, uint64_t total) {
  if (!write_) return;
  const auto now = Clock::now();
  // The last page is always shown once progress is on screen.
  if (now - start_ < after_ || (now - last_ < std::chrono::milliseconds(200) && written < total)) {
    return;
  }
  last_ = now;
  shown_ = true;
  char line[96];
  std::snprintf(line, sizeof(line), "\rkro-host: %llu of %llu entries written",
                static_cast<unsigned long long>(written), static_cast<unsigned long long>(total));
  write_(line);
}

}  // namespace krohost
