/*
 * Reads a password from /dev/tty with echo off and writes the prompt there too. While echo is off,
 * handlers for the ending signals restore the saved settings and re-raise the signal with its
 * default action. Afterwards the settings, then the previous handlers, are put back before the
 * descriptor is closed. On a failure the partial input is zeroed and cleared.
 */
#include "host/terminal_password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace krohost {

namespace {

// The terminal and its settings while echo is off, for the signal handler.
volatile sig_atomic_t echoOffFd = -1;
// Filled before echoOffFd is set, so a handler that sees a descriptor also sees its settings.
termios savedSettings{};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreAndRaise(int signal) {
  if (echoOffFd >= 0) tcsetattr(echoOffFd, TCSANOW, &savedSettings);
  // The default action is restored so that raise ends the program as the signal normally would.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

bool WriteText(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried; zero or any other error fails.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadTerminalPassword(const std::string& prompt, std::string* out) {
  out->clear();
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "kro-host: /dev/tty: %s\n", std::strerror(errno));
    return false;
  }
  termios settings{};
  // Without settings, no handlers are installed and echo is left as it is, but the line is still
  // read.
  const bool hasSettings = tcgetattr(fd, &settings) == 0;
  struct sigaction previous[sizeof(kEndingSignals) / sizeof(int)] = {};
  if (hasSettings) {
    savedSettings = settings;
    struct sigaction restore {};
    restore.sa_handler = &RestoreAndRaise;
    sigemptyset(&restore.sa_mask);
    for (size_t i = 0; i < sizeof(kEndingSignals) / sizeof(int); ++i) {
      sigaction(kEndingSignals[i], &restore, &previous[i]);
    }
    echoOffFd = fd;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    // ECHONL still echoes the newline, so the cursor moves on after Enter.
    settings.c_lflag |= ECHONL;
    tcsetattr(fd, TCSAFLUSH, &settings);
  }
  bool ok = WriteText(fd, prompt);
  int error = ok ? 0 : errno;
  while (ok) {
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ok = false;
    }
    // End of file ends the line without an error and keeps what was typed.
    if (n <= 0 || c == '\n') break;
    out->push_back(c);
  }
  if (hasSettings) {
    tcsetattr(fd, TCSANOW, &savedSettings);
    echoOffFd = -1;
    for (size_t i = 0; i < sizeof(kEndingSignals) / sizeof(int); ++i) {
      sigaction(kEndingSignals[i], &previous[i], nullptr);
    }
  }
  close(fd);
  // Drops a carriage return left before the newline.
  if (!out->empty() && out->back() == '\r') out->pop_back();
  if (!ok) {
    std::memset(out->data(), 0, out->size());
    out->clear();
    std::fprintf(stderr, "kro-host: /dev/tty: %s\n", std::strerror(error != 0 ? error : EIO));
  }
  return ok;
}

}  // namespace krohost
