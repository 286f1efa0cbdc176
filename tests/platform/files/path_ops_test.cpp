/*
 * Table-driven checks of deleting paths, creating directories, narrowing permissions to the owner
 * and querying path types, all inside a temporary directory. Each table runs in order, and some
 * cases depend on what earlier ones created. Failures are checked by status and, where one is set,
 * by the errno from GetThreadErrorCode.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/path_ops.h"
#include "platform/files/thread_error_code.h"
#include "tests/platform/files/temp_dir.h"

namespace {

TEST(PathOpsTest, DeleteTable) {
  TempDir dir;
  dir.Write("file", "x");
  ASSERT_EQ(::mkdir((dir / "empty").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "full").c_str(), 0755), 0);
  dir.Write("full/inner", "x");
  // Deleting the link removes only the link: the directory it points to and its content stay, as
  // the check after the loop shows.
  ASSERT_EQ(::symlink((dir / "full").c_str(), (dir / "link").c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    kroStatus status;
  };
  // Only a file, an empty directory or a link is removed; a non-empty directory and any missing
  // path give KRO_E_FAILED.
  const Case cases[] = {
      {"file", dir / "file", KRO_OK},
      {"empty directory", dir / "empty", KRO_OK},
      {"directory with content", dir / "full", KRO_E_FAILED},
      {"link to a directory: the link goes", dir / "link", KRO_OK},
      {"absent path", dir / "none", KRO_E_FAILED},
      {"absent directory on the path", dir / "none/file", KRO_E_FAILED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeletePathLocked(c.path.c_str()), c.status) << c.name;
  }
  EXPECT_TRUE(PathExists((dir / "full/inner").c_str(), nullptr));
  EXPECT_EQ(DeletePathLocked(nullptr), KRO_E_INVALID_ARG);
}

TEST(PathOpsTest, CreateDirectoryTable) {
  TempDir dir;
  dir.Write("file", "x");
  ASSERT_EQ(::mkdir((dir / "locked").c_str(), 0500), 0);
  // A process with effective user id 0 is not held back by the missing write permission, so for
  // root the read-only case succeeds.
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::string path;
    bool withoutAcl;
    kroStatus status;
  };
  // With withoutAcl false the directory gets mode 0700; with true it gets the default 0777 masked
  // by the umask. The existing-directory case relies on the first case having made a.
  const Case cases[] = {
      {"new, private", dir / "a", false, KRO_OK},
      {"new, default mode", dir / "b", true, KRO_OK},
      {"existing directory", dir / "a", true, KRO_E_EXISTS},
      {"existing file", dir / "file", false, KRO_E_EXISTS},
      {"below a missing directory", dir / "none/a", false, KRO_E_PATH_NOT_FOUND},
      {"below a file", dir / "file/a", true, KRO_E_PATH_NOT_FOUND},
      {"in a read-only directory", dir / "locked/a", true,
       root ? KRO_OK : KRO_E_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CreateDirectoryUtf8(c.path.c_str(), c.withoutAcl), c.status) << c.name;
  }
  EXPECT_EQ(CreateDirectoryUtf8(nullptr, false), KRO_E_INVALID_ARG);

  const mode_t umaskValue = ::umask(0);
  ::umask(umaskValue);
  struct stat info;
  ASSERT_EQ(::stat((dir / "a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((dir / "b").c_str(), &info), 0);
  // With the common umask 022 the default-mode directory ends up 0755.
  EXPECT_EQ(info.st_mode & 07777, 0777u & ~umaskValue);

  // The private mode holds whatever the umask: it is set, not requested.
  ::umask(0077);
  EXPECT_EQ(CreateDirectoryUtf8((dir / "c").c_str(), false), KRO_OK);
  ::umask(umaskValue);
  ASSERT_EQ(::stat((dir / "c").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // Applying the directory permissions to a missing path fails with -1 and ENOENT.
  EXPECT_EQ(ApplyDirectoryAcl((dir / "none").c_str()), -1);
  EXPECT_EQ(GetThreadErrorCode(), ENOENT);
}

// Group and other bits go, the owner's stay; a private path is left alone.
TEST(PathOpsTest, RestrictToOwnerTable) {
  TempDir dir;
  struct Case {
    const char* name;
    bool directory;
    mode_t before;
    mode_t after;
  };
  // Only group and other bits are removed: 0755 becomes 0700 and 0444 becomes 0400, so an owner
  // without write permission gains none.
  const Case cases[] = {
      {"dir", true, 0755, 0700},   {"open-dir", true, 0777, 0700},
      {"private-dir", true, 0700, 0700}, {"file", false, 0644, 0600},
      {"all-file", false, 0666, 0600}, {"read-only-file", false, 0444, 0400},
      {"private-file", false, 0600, 0600},
  };
  for (const Case& c : cases) {
    // Directories are made with mkdir and files with TempDir::Write, and each then gets its
    // starting mode from chmod, so the umask plays no part.
    const std::string path = c.directory ? dir / c.name : dir.Write(c.name, "x");
    if (c.directory) {
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << c.name;
    }
    ASSERT_EQ(::chmod(path.c_str(), c.before), 0) << c.name;
    EXPECT_EQ(RestrictToOwner(path.c_str()), KRO_OK) << c.name;
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.after) << c.name;
  }
  EXPECT_EQ(RestrictToOwner((dir / "none").c_str()), KRO_E_PATH_NOT_FOUND);
  EXPECT_EQ(GetThreadErrorCode(), ENOENT);
  EXPECT_EQ(RestrictToOwner(nullptr), KRO_E_INVALID_ARG);
}

TEST(PathOpsTest, PathType) {
  TempDir dir;
  const std::string file = dir.Write("file", "x");
  int32_t type = 0;
  EXPECT_EQ(GetPathTypeLocked(file.c_str(), &type), KRO_OK);
  EXPECT_EQ(type, KRO_PATH_FILE);
  EXPECT_EQ(GetPathTypeLocked(dir.path().c_str(), &type), KRO_OK);
  EXPECT_EQ(type, KRO_PATH_DIRECTORY);
  EXPECT_EQ(GetPathTypeLocked((dir / "none").c_str(), &type), KRO_E_FAILED);
  EXPECT_EQ(GetPathTypeLocked(nullptr, &type), KRO_E_INVALID_ARG);

  // PathExists answers through its bool result and, when a pointer is passed, also fills in the
  // path type.
  EXPECT_TRUE(PathExists(dir.path().c_str(), &type));
  EXPECT_EQ(type, KRO_PATH_DIRECTORY);
  EXPECT_FALSE(PathExists((dir / "none").c_str(), &type));
  EXPECT_FALSE(PathExists(nullptr, &type));
}

}  // namespace
