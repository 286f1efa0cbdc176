// The single-instance guard of the configuration program: an exclusive
// flock on a lock file named after the program's fixed instance name, in the
// user's settings folder beside the databases, so every start of the user's
// finds the same lock whatever its environment. The lock goes with the
// descriptor: closing it, or the end of the process, lets the next instance
// start.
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

  // Takes the lock in `folder` (the user's settings folder) atomically; the
  // descriptor is close-on-exec, so a started program does not inherit it.
  // A lock file (or symbolic link) of another user is replaced by the
  // user's own; on a read-only file system the existing lock file is locked
  // through a read-only descriptor.
  // KRO_OK; KRO_E_EXISTS when another instance holds it; KRO_E_FAILED when
  // the lock file cannot be opened or locked (details in the ErrorRecord).
  kroStatus Acquire(const std::string& folder);
  bool IsHeld() const { return handle >= 0; }
  void Close();

 private:
  int handle = -1;
};

// The lock file's path: `folder` + "/" + the name without "Global\" +
// ".lock".
std::string SingleInstanceLockPath(const std::string& folder);
