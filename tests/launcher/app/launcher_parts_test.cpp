// The configuration program's parts in process: argument and environment
// copies, the archive list of "bootAC.cfg", the single-instance lock, the
// autostart natives over the desktop entry and the terminate event.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "launcher/app/client_launcher.h"
#include "launcher/app/java_application.h"
#include "launcher/app/launcher_main.h"
#include "launcher/app/process_entry.h"
#include "launcher/app/single_instance.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/kro-launchparts-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    path = name;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// BuildArgv copies three entries but turns the empty second argument into a null pointer instead
// of an empty string. copy[2] differing from c shows the strings are new copies, which
// FreeStringArray then releases.
TEST(ProcessEntryTest, ArgumentCopyKeepsCountAndLeavesEmptyArgumentsNull) {
  char a[] = "kroLaunchAdmin";
  char b[] = "";
  char c[] = "--x";
  char* argv[] = {a, b, c, nullptr};
  int32_t count = 0;
  char** copy = nullptr;
  ASSERT_EQ(BuildArgv(3, argv, &count, &copy), KRO_OK);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(copy[0], "kroLaunchAdmin");
  EXPECT_EQ(copy[1], nullptr);
  EXPECT_STREQ(copy[2], "--x");
  EXPECT_NE(copy[2], c);
  FreeStringArray(count, copy);

  // A count of zero gives KRO_E_FAILED and resets count to 0, while a null argument vector is
  // KRO_E_INVALID_ARG.
  EXPECT_EQ(BuildArgv(0, argv, &count, &copy), KRO_E_FAILED);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(BuildArgv(1, nullptr, &count, &copy), KRO_E_INVALID_ARG);
}

// The copy ends with a null entry after its two strings, so copy[2] is readable though count is 2.
// The entry "B=", whose value is empty, is kept.
TEST(ProcessEntryTest, EnvironmentCopyIsNullTerminatedAndRefusesAnEmptyBlock) {
  char one[] = "A=1";
  char two[] = "B=";
  char* source[] = {one, two, nullptr};
  int32_t count = 0;
  char** copy = nullptr;
  ASSERT_EQ(CopyEnvironment(source, &count, &copy), KRO_OK);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(copy[0], "A=1");
  EXPECT_STREQ(copy[1], "B=");
  EXPECT_EQ(copy[2], nullptr);
  FreeStringArray(count, copy);

  // A block holding only its terminating null gives KRO_E_EMPTY and leaves the result array null.
  char* empty[] = {nullptr};
  EXPECT_EQ(CopyEnvironment(empty, &count, &copy), KRO_E_EMPTY);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(CopyEnvironment(nullptr, &count, &copy), KRO_E_INVALID_ARG);
}

// "bootAC.cfg" in the current directory; the keys come in byte order.
TEST(BootArchivesTest, ReadsTheArchiveKeysInByteOrder) {
  struct Case {
    const char* name;
    const char* text;  // NULL: no file
    kroStatus status;
    std::list<std::string> archives;
  };
  // In byte order "B.jar" (0x42) comes before "_z.jar" (0x5F), which comes before "a.jar" (0x61).
  // "_z.jar" counts as a key even without an equals sign.
  const Case cases[] = {
      {"sorted by bytes", "[Archives]\nb.jar=1\nB.jar=\na.jar=x\n_z.jar\n", KRO_OK,
       {"B.jar", "_z.jar", "a.jar", "b.jar"}},
      {"keys without values", "[Archives]\nx.jar=\ny.jar=\n", KRO_OK, {"x.jar", "y.jar"}},
      {"other sections ignored", "[Other]\nq.jar=\n[Archives]\np.jar=\n", KRO_OK, {"p.jar"}},
      {"empty file", "", KRO_E_EMPTY, {}},
      {"no section", "[Other]\nq.jar=\n", KRO_E_EMPTY, {}},
      {"empty section", "[Archives]\n# none\n", KRO_E_EMPTY, {}},
  };
  TempDir dir;
  // The reader looks for "bootAC.cfg" in the current directory, so the test works inside the
  // temporary folder and switches back at the end.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first keeps one case's file out of the next, so a case with null text runs
    // with no file at all.
    fs::remove("bootAC.cfg");
    if (c.text != nullptr) Write("bootAC.cfg", c.text);
    std::list<std::string> archives;
    const kroStatus status = ReadBootArchives(&archives);
    if (c.status == KRO_OK) {
      EXPECT_EQ(status, KRO_OK);
      EXPECT_EQ(archives, c.archives);
    } else {
      EXPECT_NE(status, KRO_OK);
    }
  }
  // After the loop there is no file, and a missing file must also fail.
  fs::remove("bootAC.cfg");
  std::list<std::string> archives;
  EXPECT_NE(ReadBootArchives(&archives), KRO_OK);
  fs::current_path(previous);
}

// The embedded NUL shows the whole file is read byte for byte without stopping at a zero. The
// earlier "old" contents must be replaced, not appended to.
TEST(BootArchivesTest, StartupFileHookReadsWholeFilesAndRefusesNull) {
  TempDir dir;
  Write(dir.path + "/f", std::string("a\0b", 3));
  std::vector<char> bytes{'o', 'l', 'd'};
  ASSERT_EQ(ReadStartupFile((dir.path + "/f").c_str(), &bytes), KRO_OK);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("a\0b", 3));
  EXPECT_EQ(ReadStartupFile(nullptr, &bytes), KRO_E_INVALID_ARG);
  EXPECT_NE(ReadStartupFile((dir.path + "/absent").c_str(), &bytes), KRO_OK);
}

// The lock file sits in the folder given (the settings folder); a held lock
// is told apart from a lock file that cannot be used.
TEST(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstCloses) {
  TempDir dir;
  // The lock path must start with the given folder plus a slash and must not use backslash
  // separators.
  const std::string path = SingleInstanceLockPath(dir.path);
  EXPECT_EQ(path.rfind(dir.path + "/", 0), 0u);
  EXPECT_EQ(path.find('\\'), std::string::npos);

  CkroGlobalMutex first;
  CkroGlobalMutex second;
  ASSERT_EQ(first.Acquire(dir.path), KRO_OK);
  EXPECT_TRUE(fs::is_regular_file(path));
  // Two objects compete in one process: while first holds the lock, second gets KRO_E_EXISTS and
  // holds nothing. Once first.Close() runs, second succeeds.
  EXPECT_EQ(second.Acquire(dir.path), KRO_E_EXISTS);
  EXPECT_FALSE(second.IsHeld());
  first.Close();
  EXPECT_EQ(second.Acquire(dir.path), KRO_OK);

  CkroGlobalMutex third;
  // A folder that does not exist gives KRO_E_FAILED rather than KRO_E_EXISTS, so an unusable lock
  // file is told apart from a held one.
  EXPECT_EQ(third.Acquire(dir.path + "/absent"), KRO_E_FAILED);
  EXPECT_FALSE(third.IsHeld());
}

// Holds an exclusive flock on a file in a child process, as another user's
// program would, until destroyed.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int locked[2];
    int release[2];
    // The child reports over `locked` whether open and flock worked. It then blocks on `release`
    // until the parent closes the write end; that read returns end-of-file, the child exits and
    // the lock goes with it.
    if (::pipe(locked) != 0 || ::pipe(release) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(locked[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDONLY);
      const char done = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(locked[1], &done, 1);
      char ignored;
      (void)!::read(release[0], &ignored, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    release_ = release[1];
    char done = 'n';
    // held_ is true only when the child wrote a single 'y'. A child that ended early gives a short
    // read and false.
    held_ = ::read(locked[0], &done, 1) == 1 && done == 'y';
    ::close(locked[0]);
  }
  // Closing release_ before waitpid is what lets the child finish; reversing the two would hang.
  ~LockHolder() {
    ::close(release_);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// A lock file of another user, planted while the settings folder was open to
// others, is replaced by the user's own: neither their flock nor a link to
// elsewhere is used. The replacement then works as the lock of every start.
TEST(SingleInstanceTest, LockFileOfAnotherUserIsReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files needs root (chown)";
  constexpr uid_t kOtherUser = 65534;
  struct Case {
    const char* name;
    bool symlink;    // a link to a file elsewhere instead of a file
    bool heldByThem; // the other user holds a flock on it
  };
  // The three plantings are a plain file, a file whose owner holds an exclusive flock on it, and a
  // symlink to another file in the folder.
  for (const Case c : {Case{"file", false, false}, Case{"file they hold locked", false, true},
                       Case{"link to a file elsewhere", true, false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = SingleInstanceLockPath(dir.path);
    const std::string elsewhere = dir.path + "/elsewhere";
    Write(c.symlink ? elsewhere : path, "theirs");
    if (c.symlink) {
      ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
    }
    // In the symlink case lchown changes the owner of the link itself, not of its target.
    ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0);
    std::optional<LockHolder> holder;
    if (c.heldByThem) {
      holder.emplace(path);
      ASSERT_TRUE(holder->Held());
    }

    CkroGlobalMutex first;
    // Acquire must succeed even while the other user's flock is held. The lstat checks then show a
    // regular, empty file owned by the caller rather than the planted file or link.
    ASSERT_EQ(first.Acquire(dir.path), KRO_OK);
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_size, 0);
    if (c.symlink) {
      // The link's target keeps "theirs", so nothing was written through the link.
      EXPECT_EQ(ReadAll(elsewhere), "theirs");
    }
    CkroGlobalMutex second;
    // The replacement works as the lock: a second acquisition is refused as held.
    EXPECT_EQ(second.Acquire(dir.path), KRO_E_EXISTS);
  }
}

TEST(AutostartTest, SetQueryAndRemoveTheEntry) {
  TempDir dir;
  // With XDG_CONFIG_HOME in the temporary folder, the entry is created under config/autostart
  // there.
  ScopedEnv config("XDG_CONFIG_HOME", dir.path + "/config");
  const std::string entry = dir.path + "/config/autostart/Korvalis.desktop";
  EXPECT_TRUE(CanEnableAutostart());
  EXPECT_EQ(SetAutostart(false), KRO_OK);  // nothing to remove
  EXPECT_FALSE(IsAutostartEnabled());
  ASSERT_EQ(SetAutostart(true), KRO_OK);
  EXPECT_TRUE(IsAutostartEnabled());
  std::ifstream in(entry);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The Exec line must hold the launcher path in double quotes, followed by a newline.
  EXPECT_NE(text.find("Exec=\"" + ClientLauncherPath() + "\"\n"), std::string::npos) << text;
  ASSERT_EQ(SetAutostart(false), KRO_OK);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(IsAutostartEnabled());

  // An entry naming a 300-character path is not ours.
  fs::create_directories(dir.path + "/config/autostart");
  // "/" plus 299 characters makes a 300-character path, and an entry with it reads as not enabled.
  Write(entry, "[Desktop Entry]\nType=Application\nExec=/" + std::string(299, 'k') + "\n");
  EXPECT_FALSE(IsAutostartEnabled());
}

TEST(TerminateEventTest, WaitWithoutEventFailsAndTerminateWithoutEventDoesNothing) {
  // Nothing has created the event in this process.
  SignalTerminate();
  // With no event created, SignalTerminate has no effect and waiting reports
  // KRO_E_NOT_INITIALISED.
  EXPECT_EQ(WaitForTerminate(), KRO_E_NOT_INITIALISED);
  int count = 0;
  const JNINativeMethod* methods = AdminClientNativeMethods(&count);
  // The five natives are checked in order by name and JNI signature; for example, "(Z)I" takes a
  // boolean and returns an int.
  ASSERT_EQ(count, 5);
  const char* names[] = {"terminate", "startVelmora", "isHXAutostartEnabled",
                         "canEnableHXAutostart", "setHXAutostart"};
  const char* signatures[] = {"()V", "()I", "()Z", "()Z", "(Z)I"};
  for (int i = 0; i < count; ++i) {
    EXPECT_STREQ(methods[i].name, names[i]);
    EXPECT_STREQ(methods[i].signature, signatures[i]);
  }
}

}  // namespace
