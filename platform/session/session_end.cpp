/*
 * Blocks, waits for and then replays the session-end signals SIGTERM and SIGHUP. The block must be
 * in place before threads start, so that the signals stay pending for the watcher's sigwait. After
 * the wait and a monotonic sleep, the signal's default action is restored and the signal is
 * raised, so the exit status names that signal.
 */
#include "platform/session/session_end.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "platform/files/thread_error_code.h"

namespace {

void SessionEndSet(sigset_t* set) {
  ::sigemptyset(set);
  ::sigaddset(set, SIGTERM);
  ::sigaddset(set, SIGHUP);
}

// Sleeps the whole delay; signals that interrupt the sleep do not shorten it.
void SleepFor(uint32_t milliseconds) {
  timespec deadline;
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  // Example: 2500 ms adds 2 s and 500000000 ns. The carry below keeps tv_nsec under one second.
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  // The deadline is absolute, so a sleep restarted after EINTR keeps the first end time instead of
  // starting the delay again.
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

int32_t BlockSessionEndSignals() {
  sigset_t set;
  SessionEndSet(&set);
  const int error = ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (error != 0) {
    RecordErrno(error);
    return -1;
  }
  return 0;
}

int32_t WaitSessionEndSignal() {
  sigset_t set;
  SessionEndSet(&set);
  int signalNumber = 0;
  int error;
  // An EINTR result is retried, so only a real failure reaches the -1 return.
  do {
    error = ::sigwait(&set, &signalNumber);
  } while (error == EINTR);
  if (error != 0) {
    RecordErrno(error);
    return -1;
  }
  return signalNumber;
}

void EndProcessBySignal(int32_t signalNumber) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signalNumber);
  // Not reached for a signal whose default action ends the process.
  ::_exit(128 + signalNumber);
}

int32_t WatchSessionEnd(uint32_t delayMs) {
  const int32_t signalNumber = WaitSessionEndSignal();
  if (signalNumber < 0) return -1;
  SleepFor(delayMs);
  EndProcessBySignal(signalNumber);
}
