// The process entry of the configuration program: registers the main thread,
// copies the arguments and the environment, hands the end of the desktop
// session (SIGTERM, SIGHUP) to a watcher thread, runs the launcher, pauses
// 750 ms and releases what it built. Exit code 0 when the launcher
// succeeded, else 1.
#pragma once

#include <cstdint>

#include "kernel/runtime/kro_status.h"
#include "kernel/runtime/thread_types.h"

inline constexpr uint32_t KRO_LAUNCHER_EXIT_PAUSE_MS = 750;

struct LauncherProcessState {
  // The session-end watcher; NULL until started.
  ThreadNode* sessionThread;
};

// The record handed to the watcher thread.
struct SessionStartRecord {
  class CkroEvent* started;
  kroStatus startResult;
};

// `*arguments` := a malloc'd array of `*count` malloc'd copies of argv's
// strings, NULL for an empty one. KRO_E_INVALID_ARG for a NULL argument,
// KRO_E_FAILED for no arguments, KRO_E_NO_MEMORY.
kroStatus BuildArgv(int argc, char* const* argv, int32_t* count, char*** arguments);
// `*environment` := malloc'd copies of the strings of `source` (a
// NULL-terminated "NAME=value" list) followed by NULL; `*count` the strings
// copied (copying stops at the first failed allocation). KRO_E_INVALID_ARG
// for NULL, KRO_E_EMPTY for an empty list, KRO_E_NO_MEMORY.
kroStatus CopyEnvironment(char* const* source, int32_t* count, char*** environment);
// Frees the strings from the last to the first, then the array.
void FreeStringArray(int32_t count, char** strings);

// Blocks SIGTERM and SIGHUP in the calling thread (so in every thread
// started after it) and starts the watcher that takes them, waits
// KRO_SESSION_END_DELAY_MS and ends the process by the signal.
kroStatus StartSessionEndThread(LauncherProcessState* state);

// The whole of main.
int ProcessEntry(int argc, char** argv);
