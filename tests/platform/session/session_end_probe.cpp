// Started by the session-end tests: blocks the session-end signals before any
// thread exists, starts the watcher with the delay given as argv[1], reports
// "ready" on standard output and keeps running until the watcher ends it.
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "platform/session/session_end.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto delay = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  if (BlockSessionEndSignals() != 0) return 3;
  std::thread watcher([delay] {
    WatchSessionEnd(delay);
    ::_exit(4);  // the wait failed
  });
  watcher.detach();
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (;;) ::sleep(1);
}
