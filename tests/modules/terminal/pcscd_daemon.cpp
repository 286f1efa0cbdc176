#include "tests/modules/terminal/pcscd_daemon.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace ecard_test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPcscd = "/usr/sbin/pcscd";
constexpr const char* kVpcdDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
constexpr const char* kPidFile = "/run/pcscd/pcscd.pid";
constexpr const char* kSocket = "/run/pcscd/pcscd.comm";
// Held while a test daemon runs, so test runs of several build trees on one
// machine take turns instead of stopping each other's daemon.
constexpr const char* kMachineLock = "/tmp/kro-pcscd-tests.lock";
constexpr milliseconds kLockWait{60000};

// Two consecutive free local ports (vpcd's driver opens one per slot).
int FreePortPair() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    close(fd);
    const int port = ntohs(a.sin_port);
    if (port <= 0 || port >= 65535) continue;
    const int next = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    a.sin_port = htons(static_cast<uint16_t>(port + 1));
    const bool free = bind(next, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(next);
    if (free) return port;
  }
  return 0;
}

bool Alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

// Waits for the end of a process that is not our child.
bool WaitGone(pid_t pid, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Alive(pid)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

bool SocketAnswers() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof(a.sun_path), "%s", kSocket);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string PcscdDaemon::Start() {
  if (access(kPcscd, X_OK) != 0) return "pcscd is not installed (package pcscd)";
  if (access(kVpcdDriver, R_OK) != 0) return "the vpcd driver is missing (package vsmartcard-vpcd)";

  lockFd = open(kMachineLock, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd < 0) return "the machine-wide pcscd test lock can't be opened";
  const auto lockDeadline = Clock::now() + kLockWait;
  while (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    if (Clock::now() >= lockDeadline) {
      close(lockFd);
      lockFd = -1;
      return "another test run kept its pcscd for a minute";
    }
    std::this_thread::sleep_for(milliseconds(100));
  }

  // A daemon already running holds the socket: stop it.
  std::ifstream pidFile(kPidFile);
  pid_t running = -1;
  if (pidFile >> running && Alive(running)) {
    std::ifstream comm("/proc/" + std::to_string(running) + "/comm");
    std::string name;
    comm >> name;
    if (name == "pcscd") {
      if (kill(running, SIGTERM) != 0) return "a running pcscd could not be stopped";
      if (!WaitGone(running, milliseconds(5000))) return "a running pcscd did not stop";
    }
  }

  char templ[] = "/tmp/kro-pcscd-XXXXXX";
  if (mkdtemp(templ) == nullptr) return "no temporary folder";
  folder = templ;
  const std::string conf = folder + "/reader.conf.d";
  mkdir(conf.c_str(), 0700);
  port = FreePortPair();
  if (port == 0) return "no free local port";
  {
    std::ofstream reader(conf + "/vpcd");
    reader << "FRIENDLYNAME \"Virtual PCD\"\n"
           << "DEVICENAME   /dev/null:" << port << "\n"
           << "LIBPATH      " << kVpcdDriver << "\n"
           << "CHANNELID    " << port << "\n";
  }
  logPath = folder + "/pcscd.log";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(kPcscd), const_cast<char*>("-f"),
                             const_cast<char*>("-c"), const_cast<char*>(conf.c_str()), nullptr};
  const int rc = posix_spawn(&pid, kPcscd, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid = -1;
    return "pcscd could not be started";
  }
  // Ready when its socket answers.
  const auto deadline = Clock::now() + milliseconds(10000);
  while (!SocketAnswers()) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return "pcscd ended at start (see " + logPath + "); it needs to create /run/pcscd";
    }
    if (Clock::now() >= deadline) {
      Stop();
      return "pcscd did not open its socket";
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

void PcscdDaemon::Stop() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + milliseconds(5000);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    pid = -1;
  }
  if (!folder.empty()) {
    const std::string conf = folder + "/reader.conf.d";
    unlink((conf + "/vpcd").c_str());
    rmdir(conf.c_str());
    unlink(logPath.c_str());
    rmdir(folder.c_str());
    folder.clear();
  }
  if (lockFd >= 0) {
    close(lockFd);
    lockFd = -1;
  }
}

}  // namespace ecard_test
