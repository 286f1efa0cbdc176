#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDelayMs = 300;

struct Ending {
  int status = 0;
  std::chrono::milliseconds elapsed{0};
};

// Starts the probe, waits for its "ready", sends the signals and waits for
// the probe to end.
Ending SendAndWait(const std::vector<int>& signals) {
  Ending ending;
  int pipeEnds[2];
  EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  const std::string delay = std::to_string(kDelayMs);
  char* argv[] = {const_cast<char*>(KRO_SESSION_END_PROBE), const_cast<char*>(delay.c_str()),
                  nullptr};
  pid_t pid = -1;
  EXPECT_EQ(::posix_spawn(&pid, KRO_SESSION_END_PROBE, &actions, nullptr, argv, environ), 0);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  char ready[6] = {};
  size_t got = 0;
  while (got < sizeof ready) {
    const ssize_t n = ::read(pipeEnds[0], ready + got, sizeof ready - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(pipeEnds[0]);
  EXPECT_EQ(std::string(ready, got), "ready\n");
  const auto start = std::chrono::steady_clock::now();
  for (int signal : signals) EXPECT_EQ(::kill(pid, signal), 0);
  EXPECT_EQ(::waitpid(pid, &ending.status, 0), pid);
  ending.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return ending;
}

// The process must live on for the whole delay and then end by the signal it
// was sent. The elapsed time is a lower bound the delay guarantees, not a
// speed measurement.
TEST(SessionEndTest, TermEndsTheProcessAfterTheDelay) {
  const Ending ending = SendAndWait({SIGTERM});
  ASSERT_TRUE(WIFSIGNALED(ending.status)) << "status " << ending.status;
  EXPECT_EQ(WTERMSIG(ending.status), SIGTERM);
  EXPECT_GE(ending.elapsed.count(), kDelayMs);
}

TEST(SessionEndTest, HangupEndsTheProcessAfterTheDelay) {
  const Ending ending = SendAndWait({SIGHUP});
  ASSERT_TRUE(WIFSIGNALED(ending.status)) << "status " << ending.status;
  EXPECT_EQ(WTERMSIG(ending.status), SIGHUP);
  EXPECT_GE(ending.elapsed.count(), kDelayMs);
}

TEST(SessionEndTest, FurtherSignalsDoNotShortenTheDelay) {
  const Ending ending = SendAndWait({SIGTERM, SIGHUP, SIGTERM});
  ASSERT_TRUE(WIFSIGNALED(ending.status)) << "status " << ending.status;
  EXPECT_GE(ending.elapsed.count(), kDelayMs);
}

}  // namespace
