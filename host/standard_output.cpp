/*
 * Routes standard output through a cookie stream whose writer records the first write error, so a
 * command's end can flush and exit 1 with that reason.
 */
#include "host/standard_output.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace krohost {

namespace {

// errno of the first failed write; 0 while every write succeeded.
std::atomic<int> firstError{0};

void Remember(int error) {
  int none = 0;
  // The exchange succeeds only while the value is 0, so the first error stays; a zero error is
  // stored as EIO.
  firstError.compare_exchange_strong(none, error != 0 ? error : EIO);
}

// Writes until every octet is out and retries on EINTR. A write of 0 counts as EIO, and -1 makes
// stdio mark the stream in error.
ssize_t WriteAll(void*, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDOUT_FILENO, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      Remember(n < 0 ? errno : EIO);
      return -1;
    }
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

void WatchStandardOutput() {
  cookie_io_functions_t calls{};
  calls.write = &WriteAll;
  FILE* watched = fopencookie(nullptr, "w", calls);
  if (watched == nullptr) return;  // the plain stream; its flushes still fail
  // A terminal sees each line as it is written, as before.
  setvbuf(watched, nullptr, isatty(STDOUT_FILENO) == 1 ? _IOLBF : _IOFBF, BUFSIZ);
  // Flushing the old stream first sends what it already buffered ahead of anything the new stream
  // writes.
  std::fflush(stdout);
  stdout = watched;
}

// ferror also catches failures of the plain stream, left in place when fopencookie failed.
bool StandardOutputFailed() { return firstError.load() != 0 || std::ferror(stdout) != 0; }

bool FlushStandardOutput() {
  if (std::fflush(stdout) != 0) Remember(errno);
  return !StandardOutputFailed();
}

int FinishStandardOutput(int code) {
  if (FlushStandardOutput()) return code;
  const int error = firstError.load();
  std::fprintf(stderr, "kro-host: write error: %s\n", std::strerror(error != 0 ? error : EIO));
  return 1;
}

int OutOfMemory() {
  __fpurge(stdout);
  std::fputs("kro-host: out of memory\n", stderr);
  return 1;
}

}  // namespace krohost
