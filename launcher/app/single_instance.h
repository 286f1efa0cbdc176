// The single-instance guard of the configuration program: an exclusive
// flock on a lock file named after the program's fixed instance name, in
// $XDG_RUNTIME_DIR (else in a private folder of the user's under /tmp). The
// lock goes with the descriptor: closing it, or the end of the process,
// lets the next instance start.
#pragma once

#include <string>

#include "kernel/runtime/kro_status.h"

// "Global\" + 99 fixed characters + "_AC": the same in every build, since
// every instance must find the same name.
extern const char kSingleInstanceName[];

// Holder of the lock descriptor (-1 until held). Its destructor closes it.
class CkroGlobalMutex {
 public:
  CkroGlobalMutex() = default;
  virtual ~CkroGlobalMutex();
  CkroGlobalMutex(const CkroGlobalMutex&) = delete;
  CkroGlobalMutex& operator=(const CkroGlobalMutex&) = delete;

  // Takes the lock atomically; the descriptor is close-on-exec, so a started
  // program does not inherit it. KRO_OK; KRO_E_FAILED when another instance
  // holds it or the lock file cannot be opened (details in the ErrorRecord).
  kroStatus Acquire();
  bool IsHeld() const { return handle >= 0; }
  void Close();

 private:
  int handle = -1;
};

// The lock file's path: the folder (XDG_RUNTIME_DIR when it is an absolute
// path, else /tmp/kro-<uid>, created 0700 and checked to be the user's own
// private directory) + "/" + the name without "Global\" + ".lock". False when
// no usable folder exists.
bool SingleInstanceLockPath(std::string* path);
