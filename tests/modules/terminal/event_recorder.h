// Records the listener calls of the terminal module and waits, with a time
// limit, for the ones a test expects.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/terminal_host.h"
#include "modules/terminal/terminal_contract.h"

namespace ecard_test {

// One listener call as a test sees it; reader and atrHex are copied into strings, so they outlive
// the record passed to the listener.
struct Event {
  int32_t event;
  std::string reader;
  std::string atrHex;
  uint32_t atrLength;
  int listener;  // which registered function was called
};

class EventRecorder {
 public:
  // Notifies while still holding the lock, so a WaitFor blocked on changed counts again with the
  // new event included.
  void Add(const Event& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
    changed.notify_all();
  }
  // Returns a copy, so the caller can iterate while listener threads keep adding.
  std::vector<Event> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
  // A negative listener matches all three listeners; Count(ev, r) counts calls from ReaderListener
  // and CardListener alike.
  size_t Count(int32_t event, const std::string& reader, int listener = -1) {
    std::lock_guard lock(mutex);
    return CountLocked(event, reader, listener);
  }
  size_t Size() {
    std::lock_guard lock(mutex);
    return events.size();
  }
  // Waits until `event` for `reader` was seen at least `count` times.
  bool WaitFor(int32_t event, const std::string& reader, size_t count = 1,
               std::chrono::milliseconds limit = std::chrono::milliseconds(6000)) {
    // The predicate is checked before waiting and after each wake-up, so events recorded before
    // the call count too; false means the limit passed with fewer than count matches.
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit,
                            [&] { return CountLocked(event, reader, -1) >= count; });
  }
  void Clear() {
    std::lock_guard lock(mutex);
    events.clear();
  }

  // Listener functions: the cookie is the recorder.
  static void ReaderListener(int32_t event, ecard::TerminalEventRecord record, void* cookie) {
    // The numbers 0, 1 and 2 are stored in Event::listener, and Count uses them to tell the three
    // listeners apart.
    Record(event, record, cookie, 0);
  }
  static void SecondReaderListener(int32_t event, ecard::TerminalEventRecord record,
                                   void* cookie) {
    Record(event, record, cookie, 1);
  }
  static void CardListener(int32_t event, ecard::TerminalEventRecord record, void* cookie) {
    Record(event, record, cookie, 2);
  }

 private:
  static void Record(int32_t event, const ecard::TerminalEventRecord& record, void* cookie,
                     int listener) {
    // cookie is taken to be the EventRecorder that was given to the module's Init.
    auto* self = static_cast<EventRecorder*>(cookie);
    Event e{event, std::string(record.readerName), krohost::HexText(record.atr, record.atrLength),
            record.atrLength, listener};
    // A record whose marker is not 1 is filed under "(bad marker)", so waits and counts for the
    // real reader fail instead of passing on a damaged record.
    if (record.marker != 1) e.reader = "(bad marker)";
    self->Add(e);
  }
  // The caller must already hold mutex.
  size_t CountLocked(int32_t event, const std::string& reader, int listener) {
    size_t n = 0;
    for (const Event& e : events) {
      if (e.event == event && e.reader == reader && (listener < 0 || e.listener == listener)) ++n;
    }
    return n;
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Event> events;
};

}  // namespace ecard_test
