// kro-host's file reader against a size limit: a regular file larger than
// the limit is refused before any of it is read; a pipe, which has no size,
// as soon as it passes the limit, without reading on to its end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "host/command_file.h"
#include "tests/platform/files/temp_dir.h"

namespace krohost {
namespace {

struct Outcome {
  bool read = false;
  uint64_t taken = 0;
  bool sized = false;
  std::string error;
};

Outcome Read(const std::string& path, uint64_t limit) {
  Outcome o;
  testing::internal::CaptureStderr();
  o.read = ReadCommandFileInPieces(
      path, limit, [&o](const char*, size_t n) { o.taken += n; },
      [&o](uint64_t) { o.sized = true; });
  o.error = testing::internal::GetCapturedStderr();
  return o;
}

std::string TooLarge(const std::string& path, uint64_t limit) {
  return "kro-host: " + path + ": larger than " + std::to_string(limit) +
         " bytes, the most a module takes\n";
}

TEST(CommandFile, RegularFileOverTheLimitIsRefusedUnread) {
  struct Case {
    const char* name;
    size_t size;
    uint64_t limit;
    bool read;
  };
  const Case cases[] = {
      {"under the limit", 1000, 1001, true},
      {"at the limit", 1000, 1000, true},
      {"empty at a limit of zero", 0, 0, true},
      {"one byte over", 1001, 1000, false},
      {"far over", 100000, 10, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("file", std::string(c.size, 'x'));
    const Outcome o = Read(path, c.limit);
    EXPECT_EQ(o.read, c.read);
    if (c.read) {
      EXPECT_EQ(o.taken, c.size);
      EXPECT_TRUE(o.sized);
      EXPECT_EQ(o.error, "");
    } else {
      EXPECT_EQ(o.taken, 0U);
      EXPECT_FALSE(o.sized);
      EXPECT_EQ(o.error, TooLarge(path, c.limit));
    }
  }
}

TEST(CommandFile, PipeIsRefusedOnceItPassesTheLimit) {
  // The writer learns of a reader that stopped from EPIPE, not the signal.
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    size_t written;
    uint64_t limit;
    bool read;
  };
  const Case cases[] = {
      {"under the limit", 5000, 10000, true},
      {"at the limit", 10000, 10000, true},
      {"over, with far more to come", 64 << 20, 10000, false},
  };
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t delivered = 0;
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      const std::string block(4096, 'p');
      while (delivered < c.written) {
        const ssize_t n = write(fd, block.data(), std::min(block.size(), c.written - delivered));
        if (n <= 0) break;
        delivered += static_cast<size_t>(n);
      }
      close(fd);
    });
    const Outcome o = Read(fifo, c.limit);
    writer.join();
    EXPECT_EQ(o.read, c.read);
    EXPECT_FALSE(o.sized);
    if (c.read) {
      EXPECT_EQ(o.taken, c.written);
      EXPECT_EQ(o.error, "");
    } else {
      EXPECT_LE(o.taken, c.limit);
      // The reader stopped and closed the pipe long before its end.
      EXPECT_LT(delivered, c.written);
      EXPECT_EQ(o.error, TooLarge(fifo, c.limit));
    }
  }
}

}  // namespace
}  // namespace krohost
