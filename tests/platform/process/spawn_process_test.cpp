/*
 * Tests SpawnProcessUtf8 by starting /bin/sh or the probe program and reading the files the child
 * writes. RunShell passes a fixed argument list and a given environment array, waits for the
 * marker file the script writes last, and then checks that the child vanishes entirely although
 * the test never waits for it, so the spawner itself has to reap it. SetUp puts KRO_PARENT_ONLY
 * into the test's own environment, which shows whether a child inherited the parent environment or
 * got only the array. Failures are read through GetThreadErrorCode after a -1 return.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/files/file_handle.h"
#include "platform/files/thread_error_code.h"
#include "platform/process/spawn_process.h"
#include "tests/platform/files/temp_dir.h"

namespace {

// Waits for a file that a child writes last; a guard against a hang, not a
// measurement.
std::string WaitForFile(const std::string& path) {
  // Polls every 10 ms for up to 30 seconds and returns on the first successful open, so callers
  // only point it at files whose content is complete once they exist.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A timeout records a non-fatal failure and returns an empty string, so the caller's comparison
  // fails instead of the test hanging.
  ADD_FAILURE() << "no output at " << path;
  return std::string();
}

// True once the process is gone entirely: a zombie still answers kill(0).
bool WaitUntilReaped(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // Signal 0 sends nothing; ESRCH appears only once the pid has been reaped, while any other
    // error keeps the loop polling.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Arguments and environment as NULL-terminated arrays of C strings.
class CArray {
 public:
  // pointers_ points into the strings that items_ owns, so the object must outlive every use of
  // get(); an empty list yields an array holding only the terminating null.
  explicit CArray(std::vector<std::string> items) : items_(std::move(items)) {
    for (auto& item : items_) pointers_.push_back(item.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> items_;
  std::vector<char*> pointers_;
};

// The shell prints its arguments and a few variables, then marks the end.
const char kScript[] =
    "{ printf '%s\\n' \"$0\" \"$@\"; "
    "echo \"A=${KRO_A-unset}\"; echo \"B=${KRO_B-unset}\"; "
    "echo \"PARENT=${KRO_PARENT_ONLY-unset}\"; } > \"$KRO_OUT\"; : > \"$KRO_OUT.done\"";

class SpawnProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("KRO_PARENT_ONLY", "inherited", 1); }
  void TearDown() override { ::unsetenv("KRO_PARENT_ONLY"); }

  std::string RunShell(char** envp) {
    // With -c, "zero" becomes $0 and the rest become $1 to $3; printf puts each on its own line,
    // so "a b" stays one line and the empty argument shows as an empty line.
    CArray args({"/bin/sh", "-c", kScript, "zero", "a b", "", "c"});
    const pid_t pid = SpawnProcessUtf8("/bin/sh", args.get(), envp);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return std::string();
    // Waits for .done rather than out: the script creates .done only after the redirect to out has
    // closed, so out is complete by then.
    WaitForFile(out + ".done");
    // Nothing here calls waitpid, so success means something else reaped the child.
    EXPECT_TRUE(WaitUntilReaped(pid)) << "the child stays a zombie";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempDir dir;
  // dir is declared first, so it already exists when out is built from it.
  std::string out = dir / "out";
};

TEST_F(SpawnProcessTest, PassedEnvironmentAndArguments) {
  // Only these entries reach the child, so PARENT prints unset.
  CArray env({"KRO_OUT=" + out, "KRO_A=1", "KRO_B=two words"});
  EXPECT_EQ(RunShell(env.get()),
            "zero\na b\n\nc\nA=1\nB=two words\nPARENT=unset\n");
}

TEST_F(SpawnProcessTest, InheritedEnvironment) {
  ::setenv("KRO_OUT", out.c_str(), 1);
  ::setenv("KRO_A", "from parent", 1);
  // A null envp passes the parent environment, including the variables set just above.
  EXPECT_EQ(RunShell(nullptr), "zero\na b\n\nc\nA=from parent\nB=unset\nPARENT=inherited\n");
  ::unlink(out.c_str());
  ::unlink((out + ".done").c_str());
  // The files from the first run were removed above; otherwise the old .done marker would end the
  // wait before the second child ran.
  CArray empty({});
  EXPECT_EQ(RunShell(empty.get()),
            "zero\na b\n\nc\nA=from parent\nB=unset\nPARENT=inherited\n")
      << "an empty environment list inherits too";
  ::unsetenv("KRO_OUT");
  ::unsetenv("KRO_A");
}

TEST_F(SpawnProcessTest, ProgramThatCannotStart) {
  // A missing program gives ENOENT, a file written as plain data gives EACCES, and a null path
  // only returns -1.
  EXPECT_EQ(SpawnProcessUtf8((dir / "missing").c_str(), nullptr, nullptr), -1);
  EXPECT_EQ(GetThreadErrorCode(), ENOENT);
  const std::string plain = dir.Write("plain", "not a program");
  EXPECT_EQ(SpawnProcessUtf8(plain.c_str(), nullptr, nullptr), -1);
  EXPECT_EQ(GetThreadErrorCode(), EACCES);
  EXPECT_EQ(SpawnProcessUtf8(nullptr, nullptr, nullptr), -1);
}

// The probe reports what the child inherited.
TEST_F(SpawnProcessTest, CleanStartWithoutArguments) {
  // A descriptor without close-on-exec, a blocked and an ignored signal, and
  // an open file of ours: none of them may reach the child.
  const std::string leakPath = dir.Write("leak", "x");
  const int plain = ::open(leakPath.c_str(), O_RDONLY);
  ASSERT_GE(plain, 0);
  // F_DUPFD picks the lowest free descriptor at or above 57; it lacks close-on-exec, so only the
  // spawner can keep it out of the child.
  const int leaked = ::fcntl(plain, F_DUPFD, 57);
  ASSERT_GE(leaked, 57);
  FileHandle ours;
  ASSERT_EQ(OpenFileLocked(leakPath, KRO_FILE_READ, 0, &ours), KRO_OK);
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigaddset(&block, SIGTERM);
  // Blocked masks and ignored dispositions survive exec, so the child reports them unless the
  // spawner resets both.
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &previous), 0);
  struct sigaction ignore = {}, previousAction = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &previousAction), 0);

  ::setenv("KRO_PROBE_OUT", out.c_str(), 1);
  ::setenv("KRO_PROBE_MARK", "inherited", 1);
  const pid_t pid = SpawnProcessUtf8(KRO_SPAWN_PROBE, nullptr, nullptr);

  ::sigaction(SIGUSR2, &previousAction, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::unsetenv("KRO_PROBE_OUT");
  ::unsetenv("KRO_PROBE_MARK");
  ::close(leaked);
  ::close(plain);
  // Checked only after every change above is undone, so a failed spawn leaves no altered mask,
  // signal action, descriptor or variable behind.
  ASSERT_GT(pid, 0);

  std::istringstream report(WaitForFile(out));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(report, line)) {
    // Descriptors 0-2 are whatever the test runner gave; nothing above them.
    if (line.rfind("fd=", 0) == 0) {
      // The probe already skips its own directory descriptor, so any number of 3 or more was
      // inherited.
      EXPECT_LT(std::stoi(line.substr(3)), 3) << "inherited descriptor " << line;
      continue;
    }
    lines.push_back(line);
  }
  // argc=1 shows that a null argument list becomes the program path alone; the zero masks show the
  // reset; mark=inherited shows that a null envp inherits.
  EXPECT_EQ(lines, (std::vector<std::string>{"argc=1", std::string("arg=") + KRO_SPAWN_PROBE,
                                             "SigBlk:\t0000000000000000",
                                             "SigIgn:\t0000000000000000", "mark=inherited"}));
  EXPECT_TRUE(WaitUntilReaped(pid));

  // The reaper never changes how the process treats SIGCHLD.
  struct sigaction child = {};
  // A null new action only reads the current one.
  ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &child), 0);
  EXPECT_EQ(child.sa_handler, SIG_DFL);
}

// Twenty children exit at once with status 3; none is waited on here, so each must be reaped by
// the spawner.
TEST_F(SpawnProcessTest, ManyChildrenAreAllReaped) {
  std::vector<pid_t> pids;
  CArray args({"/bin/sh", "-c", "exit 3"});
  for (int i = 0; i < 20; ++i) {
    const pid_t pid = SpawnProcessUtf8("/bin/sh", args.get(), nullptr);
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
  }
  for (const pid_t pid : pids) EXPECT_TRUE(WaitUntilReaped(pid)) << pid;
}

}  // namespace
