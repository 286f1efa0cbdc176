// A pcscd of the test's own: `pcscd -f` with a reader configuration folder
// holding vsmartcard's vpcd reader on a free local port. pcscd's socket is
// fixed at /run/pcscd, so one daemon runs per machine: a daemon already
// running is stopped first, and the tests that use this one are serialised,
// within one test run by CTest and across the machine by a lock file.
#pragma once

#include <sys/types.h>

#include <string>

namespace ecard_test {

class PcscdDaemon {
 public:
  PcscdDaemon() = default;
  ~PcscdDaemon() { Stop(); }
  PcscdDaemon(const PcscdDaemon&) = delete;
  PcscdDaemon& operator=(const PcscdDaemon&) = delete;

  // Empty on success, else why the daemon could not be started.
  std::string Start();
  void Stop();
  // The port of the first vpcd slot ("Virtual PCD 00 00"); the second slot
  // listens on the next port.
  int CardPort() const { return port; }
  const std::string& LogPath() const { return logPath; }

 private:
  pid_t pid = -1;
  int lockFd = -1;
  int port = 0;
  std::string folder;
  std::string logPath;
};

}  // namespace ecard_test
