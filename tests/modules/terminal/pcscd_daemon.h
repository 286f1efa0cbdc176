// A pcscd of the test's own: `pcscd -f` with a reader configuration folder
// holding vsmartcard's vpcd reader on a free local port. pcscd's socket is
// fixed at /run/pcscd, so Start first moves the calling thread into a
// private mount namespace with an empty tmpfs on /run/pcscd: the daemon, the
// test's client and every program it spawns meet only each other there, and
// a daemon of the system (or of another test run) is never seen or touched.
// That needs CAP_SYS_ADMIN; a program without it is run again under
// `unshare --user --map-root-user --mount` (RunWhereMountsArePrivate), which
// gives an unprivileged user the capability in a user namespace of its own.
// Where neither works nothing is started and SkipReason says what is missing.
#pragma once

#include <sys/types.h>

#include <string>

namespace ecard_test {

// Called first in main, while the process has one thread: when this process
// may not make a mount namespace of its own, runs the program again, with the
// same arguments, under `unshare --user --map-root-user --mount` and does not
// return; else (or when that command is refused) returns, and a later
// PcscdDaemon::SkipReason tells why the fallback did not help.
void RunWhereMountsArePrivate(char** argv);

// Whether a test that cannot run must fail rather than be skipped: the
// variable CI is set.
bool MustNotSkip();

class PcscdDaemon {
 public:
  PcscdDaemon() = default;
  ~PcscdDaemon() { Stop(); }
  PcscdDaemon(const PcscdDaemon&) = delete;
  PcscdDaemon& operator=(const PcscdDaemon&) = delete;

  // Empty on success, else why the daemon could not be started.
  std::string Start();
  // Set when Start found no way to keep its daemon apart from the system's
  // (the tests then skip rather than stop a running daemon).
  const std::string& SkipReason() const { return skipReason; }
  void Stop();
  // The port of the first vpcd slot ("Virtual PCD 00 00"); the second slot
  // listens on the next port.
  int CardPort() const { return port; }
  const std::string& LogPath() const { return logPath; }

 private:
  pid_t pid = -1;
  int port = 0;
  std::string folder;
  std::string logPath;
  std::string skipReason;
};

}  // namespace ecard_test
