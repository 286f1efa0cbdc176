#include "platform/process/spawn_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/thread_error_code.h"

#if !defined(__GLIBC__) || !__GLIBC_PREREQ(2, 34)
#error "posix_spawn_file_actions_addclosefrom_np (glibc 2.34 or later) is needed"
#endif

namespace {

// The reaper thread gets the child's id (or -1 when the start failed) through
// a pipe, so it can be started, and fail, before any child exists.
void* ReaperThread(void* arg) {
  const int readEnd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  pid_t pid = -1;
  ssize_t got;
  do {
    got = ::read(readEnd, &pid, sizeof pid);
  } while (got < 0 && errno == EINTR);
  ::close(readEnd);
  if (got == static_cast<ssize_t>(sizeof pid) && pid > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return nullptr;
}

// Starts a detached reaper with every signal blocked, so it never takes a
// signal meant for another thread. The write end, or -1.
int StartReaper() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    RecordErrno(errno);
    return -1;
  }
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // A waitpid loop needs little stack.
  ::pthread_attr_setstacksize(&attr, 64 * 1024);
  sigset_t all;
  sigset_t previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t thread;
  const int error = ::pthread_create(&thread, &attr, ReaperThread,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(ends[0])));
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::pthread_attr_destroy(&attr);
  if (error != 0) {
    RecordErrno(error);
    ::close(ends[0]);
    ::close(ends[1]);
    return -1;
  }
  return ends[1];
}

void HandOver(int writeEnd, pid_t pid) {
  ssize_t put;
  do {
    put = ::write(writeEnd, &pid, sizeof pid);
  } while (put < 0 && errno == EINTR);
  ::close(writeEnd);
}

}  // namespace

int32_t SpawnProcessUtf8(const char* path, char** argv, char** envp) {
  if (path == nullptr) {
    RecordErrno(EINVAL);
    return -1;
  }
  char* defaultArgs[] = {const_cast<char*>(path), nullptr};
  char** args = argv != nullptr && argv[0] != nullptr ? argv : defaultArgs;
  char** env = envp != nullptr && envp[0] != nullptr ? envp : environ;

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  if (::posix_spawnattr_init(&attr) != 0) {
    RecordErrno(ENOMEM);
    return -1;
  }
  if (::posix_spawn_file_actions_init(&actions) != 0) {
    ::posix_spawnattr_destroy(&attr);
    RecordErrno(ENOMEM);
    return -1;
  }
  sigset_t none;
  sigset_t all;
  ::sigemptyset(&none);
  // Every signal, the C library's internal ones (32 and 33) included:
  // sigfillset leaves those out, and the library would then hand them to the
  // new program as ignored.
  std::memset(&all, 0xFF, sizeof all);
  int error = ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (error == 0) error = ::posix_spawnattr_setsigmask(&attr, &none);
  if (error == 0) error = ::posix_spawnattr_setsigdefault(&attr, &all);
  // Descriptors opened elsewhere without close-on-exec stay out of the child.
  if (error == 0) error = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t pid = -1;
  if (error == 0) {
    const int reaper = StartReaper();
    if (reaper < 0) {
      error = GetThreadErrorCode();
    } else {
      error = ::posix_spawn(&pid, path, &actions, &attr, args, env);
      // A child that could not run its program was already reaped by
      // posix_spawn; the reaper then just ends.
      HandOver(reaper, error == 0 ? pid : -1);
    }
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  if (error != 0) {
    RecordErrno(error);
    return -1;
  }
  return static_cast<int32_t>(pid);
}
