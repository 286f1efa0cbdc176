/*
 * Checks path and module lookups against what the system reports on its own: /proc/self/exe for
 * the program, /proc/self/maps for a loaded library, and std::filesystem for the current
 * directory. Paths are compared after std::filesystem::canonical resolves symbolic links. Results
 * are written to fixed 260-byte buffers, which is also the value GetMaxPath reports.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "kernel/runtime/library.h"
#include "platform/files/module_paths.h"
#include "platform/files/thread_error_code.h"
#include "tests/platform/files/temp_dir.h"

namespace {

// The file mapped at `address`, from the kernel's own table of mappings.
std::string MappedFile(const void* address) {
  const auto target = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    // Each maps line holds the start-end range in hexadecimal, then permissions, offset, device,
    // inode and an optional path; a mapping without a path leaves path empty.
    fields >> range >> perms >> offset >> device >> inode >> path;
    const size_t dash = range.find('-');
    const uintptr_t low = std::stoull(range.substr(0, dash), nullptr, 16);
    const uintptr_t high = std::stoull(range.substr(dash + 1), nullptr, 16);
    // The range is half open, so the end address belongs to the next mapping.
    if (target >= low && target < high) return path;
  }
  return std::string();
}

TEST(ModulePathsTest, ExecutablePath) {
  const std::string expected = std::filesystem::canonical("/proc/self/exe").string();
  char buffer[260];
  EXPECT_EQ(GetExeFileUtf8(buffer, sizeof buffer), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(GetMaxPath(), 260u);

  // A path that does not fit is refused, never cut short.
  const auto fits = static_cast<uint32_t>(expected.size() + 1);
  EXPECT_EQ(GetExeFileUtf8(buffer, fits), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(GetExeFileUtf8(buffer, fits - 1), -1);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(GetExeFileUtf8(buffer, 0), -1);
  EXPECT_EQ(GetExeFileUtf8(nullptr, 10), -1);

  std::string directory, name;
  GetExeDirAndName(&directory, &name);
  EXPECT_EQ(directory + "/" + name, expected);
  // This library is linked into the test program, so its module is the program.
  std::string moduleDirectory, moduleName;
  GetModuleDirAndName(&moduleDirectory, &moduleName);
  EXPECT_EQ(moduleDirectory, directory);
  EXPECT_EQ(moduleName, name);
}

TEST(ModulePathsTest, LoadedModulePaths) {
  void* z = LoadLibraryUtf8("libz.so.1");
  ASSERT_NE(z, nullptr);
  void* crc = FindProcAddress(z, "crc32");
  ASSERT_NE(crc, nullptr);
  // The reference path comes from the mapping that holds crc32, independent of the library's own
  // lookup.
  const std::string expected = std::filesystem::canonical(MappedFile(crc)).string();

  char buffer[260];
  EXPECT_GT(GetModuleFileOfAddress(crc, buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_GT(GetModuleFileUtf8(z, buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), expected);

  auto heap = std::make_unique<int>(5);
  // A heap address lies in no module, so 0 is returned.
  EXPECT_EQ(GetModuleFileOfAddress(heap.get(), buffer, sizeof buffer), 0);

  EXPECT_EQ(FindProcAddress(z, "no_such_export_here"), nullptr);
  EXPECT_EQ(GetLastLoadError(), ENOENT);
  EXPECT_EQ(FindProcAddress(nullptr, "crc32"), nullptr);
  EXPECT_EQ(FindProcAddress(z, nullptr), nullptr);
  EXPECT_EQ(FreeLibraryChecked(z), 0);
}

// The current directory is per process, so each test's change is undone in TearDown; the TempDir
// inside the test has already been removed by then.
class CurrentDirTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(saved); }
  std::filesystem::path saved;
};

TEST_F(CurrentDirTest, ShortPath) {
  TempDir dir;
  const std::string canonical = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(SetCurrentDirUtf8(canonical.c_str()), 0);
  std::string current = "old";
  GetCurrentDirUtf8(&current);
  EXPECT_EQ(current, canonical);
  EXPECT_EQ(SetCurrentDirUtf8((dir / "none").c_str()), -1);
  EXPECT_EQ(GetThreadErrorCode(), ENOENT);
  EXPECT_EQ(SetCurrentDirUtf8(nullptr), -1);
}

TEST_F(CurrentDirTest, ThreeHundredCharacters) {
  TempDir dir;
  std::string deep = std::filesystem::canonical(dir.path()).string();
  while (deep.size() < 300) {
    const size_t room = 300 - deep.size();
    // Components of 50 'd' characters are added while more than 101 characters remain, and the
    // last one fills the rest exactly. From a 20-character base the length goes 71, 122, 173, 224,
    // then 75 more characters give 300.
    deep += "/" + std::string(room <= 101 ? room - 1 : 50, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  }
  ASSERT_EQ(deep.size(), 300u);

  // At 300 characters, above the 260 limit, SetCurrentDirUtf8 refuses with ENAMETOOLONG while a
  // direct chdir succeeds, and GetCurrentDirUtf8 then yields an empty string instead of the long
  // path.
  EXPECT_EQ(SetCurrentDirUtf8(deep.c_str()), -1);
  EXPECT_EQ(GetThreadErrorCode(), ENAMETOOLONG);
  ASSERT_EQ(::chdir(deep.c_str()), 0);
  std::string current = "old";
  GetCurrentDirUtf8(&current);
  EXPECT_EQ(current, "");
}

}  // namespace
