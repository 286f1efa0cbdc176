// The end of the desktop session: SIGTERM or SIGHUP.
//
// The program blocks both in main before it starts any thread, so every
// thread inherits the mask and the signals stay pending for one watcher
// thread, which takes them with sigwait, lets the program run on for a delay
// and then ends the process as the signal would have.
//
// A Java VM unblocks SIGTERM and SIGHUP in its own threads unless it is
// started with -Xrs; then the VM may take them first.
#pragma once

#include <cstdint>

// How long the program runs on after the session has ended.
inline constexpr uint32_t KRO_SESSION_END_DELAY_MS = 8000;

// Blocks SIGTERM and SIGHUP in the calling thread. 0 or -1.
int32_t BlockSessionEndSignals();
// Waits for SIGTERM or SIGHUP; the signal's number, or -1.
int32_t WaitSessionEndSignal();
// Restores the signal's default action, unblocks it in the calling thread and
// raises it, so the process ends with that signal as its status.
[[noreturn]] void EndProcessBySignal(int32_t signalNumber);
// The watcher: WaitSessionEndSignal, sleep `delayMs`, EndProcessBySignal.
// Returns -1 only when the wait fails.
int32_t WatchSessionEnd(uint32_t delayMs);
