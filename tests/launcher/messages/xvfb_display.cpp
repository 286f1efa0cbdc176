/*
 * Starts a private Xvfb server for the dialog tests and stops it again. The constructor spawns
 * Xvfb with -displayfd, reads the display number it writes to a pipe and exports it as DISPLAY.
 * The destructor terminates and reaps the process, then unsets DISPLAY. RunOnDisplay runs a shell
 * command and returns its exit status, or -1.
 */
#include "tests/launcher/messages/xvfb_display.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

XvfbDisplay::XvfbDisplay() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  // Xvfb picks a free display and writes its number to the descriptor.
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                        "-nolisten", "tcp", "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child closes the pipe's read end, and its standard error goes to /dev/null.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (::poll(&p, 1, 15000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  // With no number, name_ stays empty while pid_ still holds the process, so the destructor still
  // stops it.
  if (number.empty()) return;
  name_ = ":" + number;
  ::setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    // The wait is retried when a signal interrupts it, so the server is always reaped.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::unsetenv("DISPLAY");
}

int RunOnDisplay(const std::string& command) {
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
