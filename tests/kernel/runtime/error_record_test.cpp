/*
 * Tests the per-thread error record. SetThreadError stores the errno value, a system code and
 * flags, and picks the record's text from the first flag that applies. GetThreadErrorRecord
 * returns the calling thread's own record. BoundedCopy and FormatSystemMessage are checked
 * separately.
 */
#include "kernel/runtime/error_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(ErrorRecordTest, TextChosenByFirstFlagThatApplies) {
  struct Case {
    const char* name;
    int32_t errnoValue;
    uint32_t flags;
    std::string text;
  };
  // Flag 1 takes the strerror text of the errno value. Flag 2 alone gives the text Lasterror, and
  // when both are set the errno text wins. No flag, or flag 4 alone, leaves the text empty.
  const Case cases[] = {
      {"errno text", ENOENT, 1, std::strerror(ENOENT)},
      {"errno text wins over Lasterror", EACCES, 3, std::strerror(EACCES)},
      {"system call", 0, 2, "Lasterror"},
      {"details without text", EINVAL, 0, ""},
      {"flag 4 alone gives no text", 0, 4, ""},
  };
  for (const auto& c : cases) {
    SetThreadError(c.errnoValue, 87, nullptr, c.flags);
    const ErrorRecord* r = GetThreadErrorRecord();
    EXPECT_EQ(r->errnoValue, c.errnoValue) << c.name;
    EXPECT_EQ(r->systemCode, 87) << c.name;
    EXPECT_EQ(r->flags, c.flags) << c.name;
    EXPECT_EQ(std::string(r->text), c.text) << c.name;
  }
}

TEST(ErrorRecordTest, SystemTextOfContextWithFlag4AndEightOrTwenty) {
  for (uint32_t extra : {0x08u, 0x20u}) {
    // With flag 4 plus 0x08 or 0x20, the context pointer carries an error number as an integer,
    // and the text becomes its strerror text.
    SetThreadError(0, 0, reinterpret_cast<const void*>(intptr_t{ENOSPC}), 4 | extra);
    EXPECT_STREQ(GetThreadErrorRecord()->text, std::strerror(ENOSPC));
  }
}

TEST(ErrorRecordTest, SilentFlagLeavesRecordUnchanged) {
  SetThreadError(ENOENT, 5, nullptr, 2);
  ErrorRecord before = *GetThreadErrorRecord();
  // Adding 0x400 to flag 2 makes the call change nothing, which is checked byte for byte against
  // the earlier copy.
  SetThreadError(EIO, 6, nullptr, 0x402);
  EXPECT_EQ(std::memcmp(&before, GetThreadErrorRecord(), sizeof before), 0);
}

TEST(ErrorRecordTest, PreservesErrnoOfTheCaller) {
  errno = EBUSY;
  SetThreadError(ENOENT, 2, nullptr, 1);
  EXPECT_EQ(errno, EBUSY);
}

TEST(ErrorRecordTest, EachThreadHasItsOwnRecord) {
  SetThreadError(1, 111, nullptr, 2);
  const ErrorRecord* mine = GetThreadErrorRecord();
  const ErrorRecord* theirs = nullptr;
  int32_t theirCode = 0;
  std::thread t([&] {
    SetThreadError(2, 222, nullptr, 2);
    theirs = GetThreadErrorRecord();
    theirCode = theirs->systemCode;
  });
  t.join();
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(theirCode, 222);
  EXPECT_EQ(GetThreadErrorRecord()->systemCode, 111);
  // The record of a thread that set its own error has KRO_ERRFLAG_SHARED clear.
  EXPECT_EQ(GetThreadErrorRecord()->flags & KRO_ERRFLAG_SHARED, 0u);
}

TEST(BoundedCopyTest, TruncatesAndReportsSourceLength) {
  const std::string longText(2000, 'x');
  char buffer[1024];
  // BoundedCopy returns the source length, not the count copied, so a result at or above the size
  // means the text was cut. Here 2000 bytes into 1024 keeps 1023 plus the terminator.
  EXPECT_EQ(BoundedCopy(buffer, longText.c_str(), sizeof buffer), 2000u);
  EXPECT_EQ(std::strlen(buffer), 1023u);

  char small[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(BoundedCopy(small, "hello", 0), 5u);
  EXPECT_EQ(small[0], 'a') << "size 0 writes nothing";
  EXPECT_EQ(BoundedCopy(small, "hello", 1), 5u);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(BoundedCopy(small, "hi", sizeof small), 2u);
  EXPECT_STREQ(small, "hi");
}

TEST(FormatSystemMessageTest, OwnsItsText) {
  const std::string a = FormatSystemMessage(ENOENT);
  const std::string b = FormatSystemMessage(EACCES);
  EXPECT_EQ(a, std::strerror(ENOENT));
  EXPECT_EQ(b, std::strerror(EACCES));
  // An error number that does not exist still yields some text.
  EXPECT_FALSE(FormatSystemMessage(999999).empty());
}

}  // namespace
