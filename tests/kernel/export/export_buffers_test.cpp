/*
 * Tests the functions that copy kernel data into buffers handed across the export boundary: single
 * strings, terminated C strings, lists of ByteString, a ByteStringList record, sorted string sets
 * and byte views. FailExportAllocationAfter(n) lets n allocations succeed and fails the next, so
 * the failure tests move the failure across each allocation a call makes and expect every output
 * reset. The caller releases each element and then its array with std::free.
 */
#include "kernel/export/export_buffers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/export/export_alloc.h"

namespace {

using Krnl::ByteView;

// Copies exactly length bytes, so zeros inside the buffer are kept.
std::string Bytes(const void* data, int32_t length) {
  return std::string(static_cast<const char*>(data), static_cast<size_t>(length));
}

// Resets the allocation failure after each test.
class ExportTest : public ::testing::Test {
 protected:
  // Without this reset, a failure armed in one test would hit the allocations of the next.
  void TearDown() override { Krnl::testing::FailExportAllocationAfter(-1); }
};

// A non-null value that shows whether a call wrote an output.
void* const kSentinel = reinterpret_cast<void*>(0x5A5A);

TEST_F(ExportTest, StringCopiesWithoutTerminator) {
  void* out = nullptr;
  int32_t length = -1;
  ASSERT_EQ(Krnl::ExportString("A", &out, &length), KRO_OK);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(Bytes(out, length), "A");
  std::free(out);

  const std::string withZeros("\0x\0", 3);
  ASSERT_EQ(Krnl::ExportString(withZeros, &out, &length), KRO_OK);
  EXPECT_EQ(Bytes(out, length), withZeros);
  std::free(out);
}

// Refusals leave both outputs untouched, while an allocation failure (next test) resets them to
// null and 0.
TEST_F(ExportTest, StringRefusesNullOutputsAndEmptyInputUntouched) {
  void* out = kSentinel;
  int32_t length = 77;
  EXPECT_EQ(Krnl::ExportString("", &out, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(Krnl::ExportString("x", nullptr, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(Krnl::ExportString("x", &out, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(out, kSentinel);
  EXPECT_EQ(length, 77);
}

TEST_F(ExportTest, StringAllocationFailureResetsOutputs) {
  void* out = kSentinel;
  int32_t length = 77;
  Krnl::testing::FailExportAllocationAfter(0);
  EXPECT_EQ(Krnl::ExportString("abc", &out, &length), KRO_E_NO_MEMORY);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(ExportTest, CStringIsTerminatedAndKeepsInnerZeros) {
  char* out = nullptr;
  ASSERT_EQ(Krnl::ExportCString("TSP", &out), KRO_OK);
  // Reading four bytes takes in the terminator. The inner zero in "a\0b" survives, so the copy
  // takes the string's size rather than stopping at a zero.
  EXPECT_EQ(std::string(out, 4), std::string("TSP\0", 4));
  std::free(out);

  ASSERT_EQ(Krnl::ExportCString(std::string("a\0b", 3), &out), KRO_OK);
  EXPECT_EQ(std::string(out, 4), std::string("a\0b\0", 4));
  std::free(out);
}

TEST_F(ExportTest, CStringFailures) {
  char* out = static_cast<char*>(kSentinel);
  EXPECT_EQ(Krnl::ExportCString("", &out), KRO_E_INVALID_ARG);
  EXPECT_EQ(out, kSentinel) << "nothing allocated, output untouched";
  EXPECT_EQ(Krnl::ExportCString("x", nullptr), KRO_E_INVALID_ARG);
  Krnl::testing::FailExportAllocationAfter(0);
  EXPECT_EQ(Krnl::ExportCString("x", &out), KRO_E_NO_MEMORY);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ExportTest, StringListGivesOneCopyPerElementAndNullForEmpty) {
  ByteString* items = nullptr;
  int32_t count = 0;
  // An empty element gets length 0 and null bytes, with no allocation, so the std::free calls
  // below also pass it a null pointer.
  ASSERT_EQ(Krnl::ExportStringList({"ab", "", "c"}, &items, &count), KRO_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(items[0].length, 2);
  EXPECT_EQ(Bytes(items[0].bytes, 2), "ab");
  EXPECT_EQ(items[1].length, 0);
  EXPECT_EQ(items[1].bytes, nullptr);
  EXPECT_EQ(items[2].length, 1);
  EXPECT_EQ(Bytes(items[2].bytes, 1), "c");
  for (int i = 0; i < count; ++i) std::free(items[i].bytes);
  std::free(items);
}

TEST_F(ExportTest, StringListRefusalsLeaveOutputs) {
  auto* items = static_cast<ByteString*>(kSentinel);
  int32_t count = 9;
  // An empty list is refused here, while ExportStringSet accepts an empty set.
  EXPECT_EQ(Krnl::ExportStringList({}, &items, &count), KRO_E_INVALID_ARG);
  EXPECT_EQ(Krnl::ExportStringList({"a"}, nullptr, &count), KRO_E_INVALID_ARG);
  EXPECT_EQ(Krnl::ExportStringList({"a"}, &items, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(items, kSentinel);
  EXPECT_EQ(count, 9);
}

// A failure at any allocation (the array, the first copy, a later copy after
// an empty element) leaves nothing allocated and the outputs reset; the leak
// checker of the sanitizer build sees anything left behind.
TEST_F(ExportTest, StringListAllocationFailureAtEachStepReleasesEverything) {
  const std::vector<std::string> list{"ab", "", "c", "def"};
  // With four allocations (the array, then "ab", "c" and "def", since the empty element takes
  // none), successes 0 to 3 make each one fail in turn.
  for (int successes = 0; successes < 4; ++successes) {
    SCOPED_TRACE(successes);
    auto* items = static_cast<ByteString*>(kSentinel);
    int32_t count = 9;
    Krnl::testing::FailExportAllocationAfter(successes);
    EXPECT_EQ(Krnl::ExportStringList(list, &items, &count), KRO_E_NO_MEMORY);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(ExportTest, StringListPairFillsOrResetsTheRecord) {
  ByteStringList record{5, static_cast<ByteString*>(kSentinel)};
  // A refused empty list still resets the record to 0 and null, unlike ExportStringList, which
  // leaves its outputs as they were.
  EXPECT_EQ(Krnl::ExportStringListPair({}, &record), KRO_E_INVALID_ARG);
  EXPECT_EQ(record.count, 0);
  EXPECT_EQ(record.items, nullptr);
  EXPECT_EQ(Krnl::ExportStringListPair({"x"}, nullptr), KRO_E_INVALID_ARG);

  ASSERT_EQ(Krnl::ExportStringListPair({"x", "yz"}, &record), KRO_OK);
  ASSERT_EQ(record.count, 2);
  EXPECT_EQ(Bytes(record.items[1].bytes, record.items[1].length), "yz");
  for (int i = 0; i < record.count; ++i) std::free(record.items[i].bytes);
  std::free(record.items);

  // The first allocation succeeds and the second fails, and the record is reset.
  Krnl::testing::FailExportAllocationAfter(1);
  EXPECT_EQ(Krnl::ExportStringListPair({"x", "yz"}, &record), KRO_E_NO_MEMORY);
  EXPECT_EQ(record.count, 0);
  EXPECT_EQ(record.items, nullptr);
}

TEST_F(ExportTest, StringSetCopiesInByteOrder) {
  char** array = nullptr;
  int32_t count = 0;
  // Entries come back sorted by byte value, so the text whose first byte is 0xC3 follows "b". Each
  // entry is zero-terminated, which EXPECT_STREQ needs.
  ASSERT_EQ(Krnl::ExportStringSet({"b", "a", "\xC3\xA4"}, &array, &count), KRO_OK);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(array[0], "a");
  EXPECT_STREQ(array[1], "b");
  EXPECT_STREQ(array[2], "\xC3\xA4");
  for (int i = 0; i < count; ++i) std::free(array[i]);
  std::free(array);

  array = static_cast<char**>(kSentinel);
  count = 4;
  // An empty set succeeds with a count of 0 and a null array.
  EXPECT_EQ(Krnl::ExportStringSet({}, &array, &count), KRO_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(Krnl::ExportStringSet({"a"}, nullptr, &count), KRO_E_INVALID_ARG);
  EXPECT_EQ(Krnl::ExportStringSet({"a"}, &array, nullptr), KRO_E_INVALID_ARG);
}

TEST_F(ExportTest, StringSetAllocationFailureAtEachStepReleasesEverything) {
  // Each of the first three allocations fails in turn, and each time the outputs are reset.
  for (int successes = 0; successes < 3; ++successes) {
    SCOPED_TRACE(successes);
    auto** array = static_cast<char**>(kSentinel);
    int32_t count = 9;
    Krnl::testing::FailExportAllocationAfter(successes);
    EXPECT_EQ(Krnl::ExportStringSet({"a", "b", "c"}, &array, &count), KRO_E_NO_MEMORY);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(ExportTest, ByteViewCopiesTheDesignatedBytes) {
  const std::string text = "0123456789";
  void* out = nullptr;
  int32_t length = 0;
  ASSERT_EQ(Krnl::ExportByteView(ByteView{&text, 2, 3}, &out, &length), KRO_OK);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(Bytes(out, length), "234");
  std::free(out);
  ASSERT_EQ(Krnl::ExportByteView(ByteView{&text, 0, 10}, &out, &length), KRO_OK);
  EXPECT_EQ(Bytes(out, length), text);
  std::free(out);
}

TEST_F(ExportTest, ByteViewRefusalsResetOutputs) {
  const std::string text = "0123456789";
  const std::string empty;
  struct Case {
    const char* name;
    ByteView view;
  };
  // A zero length is refused here even where ByteView calls it valid. In the last case, length
  // 0xFFFFFFFF with offset 2 wraps to 1 in 32 bits. Every refusal resets the outputs to null and
  // 0.
  const Case cases[] = {
      {"no string", ByteView{nullptr, 0, 3}},
      {"empty string", ByteView{&empty, 0, 0}},
      {"length 0", ByteView{&text, 2, 0}},
      {"runs past the end", ByteView{&text, 8, 3}},
      {"offset past the end", ByteView{&text, 11, 1}},
      {"offset + length wraps in 32 bits", ByteView{&text, 0xFFFFFFFFu, 2}},
      {"length wraps in 32 bits", ByteView{&text, 2, 0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* out = kSentinel;
    int32_t length = 77;
    EXPECT_EQ(Krnl::ExportByteView(c.view, &out, &length), KRO_E_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
  }
  // With a null data output the call returns before writing the length.
  int32_t length = 77;
  EXPECT_EQ(Krnl::ExportByteView(ByteView{&text, 0, 1}, nullptr, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(length, 77) << "nothing is written through a call that has a null output";
}

TEST_F(ExportTest, ByteViewAllocationFailure) {
  const std::string text = "0123456789";
  void* out = kSentinel;
  int32_t length = 77;
  Krnl::testing::FailExportAllocationAfter(0);
  EXPECT_EQ(Krnl::ExportByteView(ByteView{&text, 1, 2}, &out, &length), KRO_E_NO_MEMORY);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0);
}

// Lengths cross the boundary as int32_t: ExportCString refuses a text above
// INT32_MAX as ExportString does (a 2 GiB string is too big to build in a
// test, so the shared bound is checked here).
TEST_F(ExportTest, SizesAboveInt32MaxDoNotFit) {
  // The bound is INT32_MAX (0x7FFFFFFF), and 0x80000000 is the first size above it.
  EXPECT_TRUE(Krnl::ExportSizeFits(0x7FFFFFFF));
  EXPECT_FALSE(Krnl::ExportSizeFits(uint64_t{0x80000000}));
  EXPECT_FALSE(Krnl::ExportSizeFits(uint64_t{0xFFFFFFFF}));
}

}  // namespace
