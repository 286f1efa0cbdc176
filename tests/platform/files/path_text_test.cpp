/*
 * Pure string tests of SplitPath and NormalizePath, which accept both forward and backward slashes
 * as separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files/path_text.h"

namespace {

TEST(PathTextTest, SplitPathTable) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
  };
  // The split is at the last separator of either kind. With none, as in plain, both parts come
  // back empty, and a trailing separator gives an empty name.
  const Case cases[] = {
      {"/opt/kro/bin/kroLaunchAdmin", "/opt/kro/bin", "kroLaunchAdmin"},
      {"C:\\dir/sub\\file.txt", "C:\\dir/sub", "file.txt"},
      {"C:\\dir\\sub/file.txt", "C:\\dir\\sub", "file.txt"},
      {"plain", "", ""},
      {"dir/", "dir", ""},
      {"/file", "", "file"},
      {"/", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string directory = "old";
    std::string name = "old";
    SplitPath(c.path, &directory, &name);
    EXPECT_EQ(directory, c.directory) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(PathTextTest, NormalizePathTable) {
  struct Case {
    const char* path;
    const char* normal;
  };
  // Separators of either kind become a single forward slash, leading and trailing ones are
  // dropped, dot segments stay and UTF-8 bytes pass through unchanged.
  const Case cases[] = {
      {"\\\\server\\share\\dir\\", "server/share/dir"},
      {"/opt//kro\\bin/", "opt/kro/bin"},
      {"a/./b", "a/./b"},
      {"///", ""},
      {"", ""},
      {"/home/\xC3\xA4/x", "home/\xC3\xA4/x"},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    EXPECT_EQ(NormalizePath(c.path, &out), KRO_OK) << c.path;
    EXPECT_EQ(out, c.normal) << c.path;
  }
  std::string out;
  EXPECT_EQ(NormalizePath(nullptr, &out), KRO_E_INVALID_ARG);
}

}  // namespace
