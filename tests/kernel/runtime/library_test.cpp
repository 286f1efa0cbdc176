/*
 * Checks the dynamic library helpers. LoadLibraryUtf8 opens the executable itself for a null path,
 * or a library by its system name. GetProcAddressChecked looks up a symbol and gives null when it
 * is not found or the name is null. FreeLibraryChecked returns 0 on release and 1 for a null
 * handle.
 */
#include "kernel/runtime/library.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryTest, NoPathGivesTheExecutable) {
  void* self = LoadLibraryUtf8(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetProcAddressChecked(self, "no_such_export_anywhere"), nullptr);
  EXPECT_EQ(FreeLibraryChecked(self), 0);
}

TEST(LibraryTest, LoadsBindsAndReleasesBySystemName) {
  void* z = LoadLibraryUtf8("libz.so.1");
  ASSERT_NE(z, nullptr);
  EXPECT_NE(GetProcAddressChecked(z, "crc32"), nullptr);
  EXPECT_EQ(GetProcAddressChecked(z, nullptr), nullptr);
  EXPECT_EQ(FreeLibraryChecked(z), 0);
}

TEST(LibraryTest, FailuresGiveNullOrOne) {
  EXPECT_EQ(LoadLibraryUtf8("/nonexistent/dir/libnothing.so"), nullptr);
  // A UTF-8 path with a non-ASCII name that does not exist must also just give null.
  EXPECT_EQ(LoadLibraryUtf8("/tmp/\xC3\xA4-missing.so"), nullptr);
  EXPECT_EQ(GetProcAddressChecked(nullptr, "crc32"), nullptr);
  EXPECT_EQ(FreeLibraryChecked(nullptr), 1);
}

}  // namespace
