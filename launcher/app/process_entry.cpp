/*
 * Runs the launcher between process start and exit. The main thread is registered, the arguments
 * and environment are copied, and the session-end watcher is started before RunLauncher, so every
 * later thread inherits the blocked signals. The watcher reports its start through a record and
 * event on the starter's stack. After the launcher and a pause, the argument copy is freed, while
 * the environment copy is freed only when the class loader did not keep it.
 */
#include "launcher/app/process_entry.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "java/class_loader_manager.h"
#include "launcher/app/launcher_main.h"
#include "platform/session/session_end.h"
#include "platform/threads/ckro_event.h"
#include "platform/threads/thread_registry.h"

extern char** environ;

namespace {

// Reports success before it blocks, and never touches the record after the Signal, so the starter
// may return and drop its stack record.
int SessionEndThread(void* arg) {
  auto* record = static_cast<SessionStartRecord*>(arg);
  record->startResult = KRO_OK;
  (void)record->started->Signal();
  // Returns only when the wait fails; otherwise the process ends in it.
  (void)WatchSessionEnd(KRO_SESSION_END_DELAY_MS);
  return 0;
}

}  // namespace

kroStatus BuildArgv(int argc, char* const* argv, int32_t* count, char*** arguments) {
  if (argv == nullptr || count == nullptr || arguments == nullptr) return KRO_E_INVALID_ARG;
  *count = 0;
  *arguments = nullptr;
  if (argc <= 0) return KRO_E_FAILED;
  auto** array = static_cast<char**>(std::calloc(static_cast<size_t>(argc), sizeof(char*)));
  if (array == nullptr) return KRO_E_NO_MEMORY;
  for (int i = 0; i < argc; ++i) {
    // NULL or empty entries keep the NULL that calloc left yet still count, so an empty argv[0]
    // gives a NULL at index 0 while the count stays argc.
    if (argv[i] == nullptr || argv[i][0] == '\0') continue;
    array[i] = ::strdup(argv[i]);
    if (array[i] == nullptr) {
      // Freeing with count i releases only the copies made so far; NULL slots among them go to
      // free, which ignores them.
      FreeStringArray(i, array);
      return KRO_E_NO_MEMORY;
    }
  }
  *count = argc;
  *arguments = array;
  return KRO_OK;
}

kroStatus CopyEnvironment(char* const* source, int32_t* count, char*** environment) {
  if (source == nullptr || count == nullptr || environment == nullptr) return KRO_E_INVALID_ARG;
  *count = 0;
  *environment = nullptr;
  size_t total = 0;
  while (source[total] != nullptr) ++total;
  if (total == 0) return KRO_E_EMPTY;
  // One slot more than the strings, for the terminating NULL.
  auto** array = static_cast<char**>(std::calloc(total + 1, sizeof(char*)));
  if (array == nullptr) return KRO_E_NO_MEMORY;
  size_t copied = 0;
  while (copied < total) {
    char* copy = ::strdup(source[copied]);
    // A failed copy ends the loop without an error: the array keeps what was copied, ends with
    // NULL right after it, and the status stays KRO_OK.
    if (copy == nullptr) break;
    array[copied++] = copy;
  }
  array[copied] = nullptr;
  *count = static_cast<int32_t>(copied);
  *environment = array;
  return KRO_OK;
}

void FreeStringArray(int32_t count, char** strings) {
  if (strings == nullptr) return;
  // Counts down from count - 1 to 0; a count of 0 frees only the array.
  for (int32_t i = count; i-- > 0;) std::free(strings[i]);
  std::free(strings);
}

kroStatus StartSessionEndThread(LauncherProcessState* state) {
  // Must come before any other thread starts, so that each thread started afterwards inherits the
  // blocked mask.
  if (BlockSessionEndSignals() != 0) return KRO_E_FAILED;
  CkroEvent started;
  kroStatus status = started.Init();
  if (status != KRO_OK) return status;
  // startResult starts as a failure, and only the thread body sets KRO_OK, so a wake without that
  // store reports failure.
  SessionStartRecord record{&started, KRO_E_FAILED};
  state->sessionThread = StartNewThread(&SessionEndThread, &record);
  if (state->sessionThread == nullptr) {
    (void)started.Close();
    return KRO_E_FAILED;
  }
  // The event and the record are locals, so waiting here keeps them alive until the thread has
  // used them.
  status = started.Wait();
  if (status == KRO_OK) status = record.startResult;
  (void)started.Close();
  return status;
}

int ProcessEntry(int argc, char** argv) {
  // The main thread is the registry's first node.
  (void)FindCurrentThreadNode();
  LauncherProcessState state{};

  int32_t argumentCount = 0;
  char** arguments = nullptr;
  // A zero count or a NULL array ends the process with 1 before anything else runs.
  if (BuildArgv(argc, argv, &argumentCount, &arguments) != KRO_OK || argumentCount == 0 ||
      arguments == nullptr) {
    return 1;
  }
  int32_t environmentCount = 0;
  char** environment = nullptr;
  // Copied before the launcher changes the live environment, so the copy keeps the Java variables
  // that are removed later.
  if (CopyEnvironment(environ, &environmentCount, &environment) != KRO_OK) {
    FreeStringArray(argumentCount, arguments);
    return 1;
  }

  int exitCode = 1;
  if (StartSessionEndThread(&state) == KRO_OK) {
    exitCode = RunLauncher(argumentCount, arguments, environment);
    (void)SleepMs(KRO_LAUNCHER_EXIT_PAUSE_MS);
  }

  FreeStringArray(argumentCount, arguments);
  // Once the class loader keeps the copy, Java threads may still start the
  // client launcher with it while the process ends: it stays.
  if (GetStartupProcessEnvironment() != environment) {
    FreeStringArray(environmentCount, environment);
  }
  return exitCode;
}
