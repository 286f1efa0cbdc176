/*
 * Starts and stops a pcscd for tests inside a private mount namespace, with a vpcd reader
 * configured on a pair of free loopback ports. Start checks that pcscd and the driver exist,
 * enters the namespace, makes sure nothing answers on the socket, and writes the reader
 * configuration into a temporary folder. It then spawns pcscd -f with its output going to a log in
 * that folder, and polls the socket until it answers. Stop ends the daemon and removes the files.
 * RunWhereMountsArePrivate runs first and re-executes the program under unshare when needed; if
 * that is refused, the reason is kept in NoRerunReason for Start to append.
 */
#include "tests/modules/terminal/pcscd_daemon.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

// Passed to posix_spawn so that children get the current environment, including the rerun mark.
extern char** environ;

namespace ecard_test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPcscd = "/usr/sbin/pcscd";
constexpr const char* kVpcdDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
constexpr const char* kRunFolder = "/run/pcscd";
constexpr const char* kSocket = "/run/pcscd/pcscd.comm";
constexpr const char* kUnshare = "/usr/bin/unshare";
// Set in the run under unshare, so it is not run again from there.
constexpr const char* kRerunMark = "KRO_PCSCD_TEST_IN_USER_NAMESPACE";

// Why RunWhereMountsArePrivate could not run the program again; empty when
// it was not needed.
std::string& NoRerunReason() {
  // A function-local static, so a reason written at the start of main is still there when a later
  // Start reads it.
  static std::string reason;
  return reason;
}

// Two consecutive free local ports (vpcd's driver opens one per slot).
int FreePortPair() {
  // Binding port 0 lets the kernel pick a free port, and the port one above it is then test-bound;
  // if 40000 is picked and 40001 binds, 40000 is returned. There are up to 20 tries, and 0 is
  // returned when none works.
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
    // 65535 is skipped because port + 1 would not fit in 16 bits; 0 means the first bind gave no
    // port.
    if (port <= 0 || port >= 65535) continue;
    const int next = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    a.sin_port = htons(static_cast<uint16_t>(port + 1));
    const bool free = bind(next, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(next);
    if (free) return port;
  }
  return 0;
}

std::string SystemError(const char* what) {
  // Reads errno, so it must be called before anything else can change errno.
  return std::string(what) + ": " + std::strerror(errno);
}

// Moves the calling thread into a mount namespace of its own (mounts made
// there stay there) with an empty tmpfs on /run/pcscd; the threads and
// processes it starts afterwards inherit it. Empty on success, else what is
// missing.
std::string EnterPrivateRunFolder() {
  if (unshare(CLONE_NEWNS) != 0) {
    return SystemError("no private mount namespace for the test's pcscd (unshare") +
           "; it needs CAP_SYS_ADMIN, e.g. root)";
  }
  // Without marking every mount private, the tmpfs mounted below could spread back into the parent
  // namespace through shared mount propagation.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return SystemError("mounts can't be made private (mount --make-rprivate /") + ")";
  }
  // The mount point; the system's pcscd creates the same empty folder. In a
  // user namespace /run may not be ours to write: a tmpfs of this namespace
  // on /run then holds the folder.
  if (mkdir(kRunFolder, 0755) != 0 && errno != EEXIST) {
    // Errors other than no permission or a read-only file system mean the folder cannot be made at
    // all; those two are the ones a tmpfs on /run can get around.
    if (errno != EACCES && errno != EROFS) {
      return SystemError("no /run/pcscd to mount over (mkdir") + ")";
    }
    // This tmpfs hides everything else under /run, but only in this namespace.
    if (mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
      return SystemError("no /run/pcscd to mount over, nor a tmpfs on /run (mount") + ")";
    }
    if (mkdir(kRunFolder, 0755) != 0) return SystemError("no /run/pcscd (mkdir") + ")";
  }
  // The fresh tmpfs hides any socket of a pcscd outside the namespace, so the test daemon creates
  // its own socket here.
  if (mount("tmpfs", kRunFolder, "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0755") != 0) {
    return SystemError("no private /run/pcscd (mount tmpfs") + ")";
  }
  return "";
}

// Whether this process may make a mount namespace of its own; tried in a
// child, so the process itself stays where it is.
bool MayUnshareMounts() {
  // The child exits with 0 if unshare worked; the parent's namespace never changes, because only
  // the child tried.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(unshare(CLONE_NEWNS) == 0 ? 0 : 1);
  int status = 0;
  // Anything other than a normal exit with status 0, including a failed wait, counts as not
  // allowed.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `unshare ARGS... true`; empty when it succeeds, else why not (its
// own message on standard error).
std::string TryUnshare(const std::vector<const char*>& options) {
  // Standard input and output go to /dev/null and standard error goes to the pipe, so only
  // unshare's error text is captured.
  if (access(kUnshare, X_OK) != 0) return "unshare is not installed (package util-linux)";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return SystemError("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  std::vector<char*> argv = {const_cast<char*>(kUnshare)};
  for (const char* option : options) argv.push_back(const_cast<char*>(option));
  argv.push_back(const_cast<char*>("true"));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, kUnshare, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, so read sees end of file once the child has exited.
  close(fds[1]);
  std::string message;
  char buffer[256];
  ssize_t n = 0;
  // Reading to end of file before waitpid keeps a child with a long message from blocking on a
  // full pipe.
  while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) {
    message.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (rc != 0) return "unshare could not be started";
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message.empty() ? "unshare failed" : message;
}

// Root mapped in a new user namespace, which grants CAP_SYS_ADMIN there, plus a new mount
// namespace.
const std::vector<const char*> kUserNamespace = {"--user", "--map-root-user", "--mount"};

// Only a successful connect counts; nothing of pcscd's protocol is sent.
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

void RunWhereMountsArePrivate(char** argv) {
  // The mark keeps a rerun from running itself again; a process that can already unshare needs no
  // rerun.
  if (getenv(kRerunMark) != nullptr || MayUnshareMounts()) return;
  // A trial run with the same options comes first, so a refusal leaves this process running with a
  // reason instead of an exec that fails.
  const std::string refused = TryUnshare(kUserNamespace);
  if (!refused.empty()) {
    NoRerunReason() = "unshare --user --map-root-user --mount: " + refused;
    return;
  }
  char self[4096];
  // readlink adds no terminator, so one byte is kept free for the one written after it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) {
    NoRerunReason() = SystemError("the program's own path (readlink /proc/self/exe");
    NoRerunReason() += ")";
    return;
  }
  self[n] = '\0';
  // Set before execv, so the new image inherits the mark through the environment.
  setenv(kRerunMark, "1", 1);
  std::vector<char*> command = {const_cast<char*>(kUnshare)};
  for (const char* option : kUserNamespace) command.push_back(const_cast<char*>(option));
  command.push_back(self);
  // argv[0] is replaced by the resolved path, and the remaining arguments, test flags included,
  // follow unchanged.
  for (char** arg = argv + 1; *arg != nullptr; ++arg) command.push_back(*arg);
  command.push_back(nullptr);
  // On success execv does not return; the lines below run only when it fails, and they remove the
  // mark again.
  execv(kUnshare, command.data());
  NoRerunReason() = SystemError("execv unshare");
  unsetenv(kRerunMark);
}

// Any value of CI, even an empty one, counts.
bool MustNotSkip() { return getenv("CI") != nullptr; }

std::string PcscdDaemon::Start() {
  // A missing pcscd or driver is returned without setting skipReason.
  if (access(kPcscd, X_OK) != 0) return "pcscd is not installed (package pcscd)";
  if (access(kVpcdDriver, R_OK) != 0) return "the vpcd driver is missing (package vsmartcard-vpcd)";

  // Only namespace failures become skipReason; the rerun's reason is appended so the message says
  // why the fallback did not help either.
  skipReason = EnterPrivateRunFolder();
  if (!skipReason.empty()) {
    if (!NoRerunReason().empty()) skipReason += "; " + NoRerunReason();
    return skipReason;
  }
  // A socket answering on a fresh tmpfs would mean the new mount did not take effect.
  if (SocketAnswers()) return "/run/pcscd is not empty after mounting a fresh tmpfs on it";

  // mkdtemp replaces the X's in place, so templ then holds the created path.
  char templ[] = "/tmp/kro-pcscd-XXXXXX";
  if (mkdtemp(templ) == nullptr) return "no temporary folder";
  folder = templ;
  const std::string conf = folder + "/reader.conf.d";
  mkdir(conf.c_str(), 0700);
  // The same port is written below as both DEVICENAME and CHANNELID.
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
  // Descriptor 1 is opened on the log before it is duplicated onto 2, so both output and errors
  // land there.
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // -f keeps pcscd in the foreground, so pid stays the daemon's own and Stop can signal and reap
  // it; -c gets the folder just written.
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
  // Polls every 20 ms for up to 10 seconds; a daemon that exits early is reaped and reported with
  // its log path.
  while (!SocketAnswers()) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return "pcscd ended at start (see " + logPath + ")";
    }
    if (Clock::now() >= deadline) {
      // Stop kills and reaps the daemon and removes its folder, the log included.
      Stop();
      return "pcscd did not open its socket";
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

void PcscdDaemon::Stop() {
  // SIGTERM comes first and SIGKILL after 5 seconds; the final blocking waitpid makes sure the
  // process is reaped.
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
  // Files are removed before their folders, because rmdir only removes empty ones; pid and folder
  // are reset, so a second Stop does nothing.
  if (!folder.empty()) {
    const std::string conf = folder + "/reader.conf.d";
    unlink((conf + "/vpcd").c_str());
    rmdir(conf.c_str());
    unlink(logPath.c_str());
    rmdir(folder.c_str());
    folder.clear();
  }
}

}  // namespace ecard_test
