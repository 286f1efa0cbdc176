// The installed configuration program run end to end: a real Java VM from
// "jvm", the test AdminClient in "extac", the settings store in the
// temporary profile folder (with the single-instance lock), the autostart
// entry in XDG_CONFIG_HOME and the stand-in "kroLauncher".
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "launcher/app/single_instance.h"
#include "tests/launcher/app/program_run.h"
#include "tests/launcher/messages/xvfb_display.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// KRO_OK, KRO_E_FAILED as the Java int.
const std::string kOk = std::to_string(static_cast<int32_t>(0x21000001u));

constexpr auto kStartLimit = 60s;
constexpr auto kEndLimit = 30s;

constexpr char kAlreadyRunning[] = "The Korvalis is already active.";
constexpr char kNoJavaRuntime[] = "The Java-Runtime environment for the Korvalis could not be loaded.";
constexpr char kInternalError[] = "Internal application error occurred during the start-up of the Korvalis!";
constexpr char kNoCreateFunction[] = "Unable to access to the Java Virtual Machine library.";
constexpr char kNoVmInstance[] = "Unable to create an instance of the Java Virtual Machine.";

class LaunchAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeProgramDir();
    control = dir.root + "/control";
    fs::create_directory(control);
  }
  void TearDown() override { RemoveProgramDir(dir); }

  ProgramRun Start(const std::string& mode, const std::string& controlDir,
                   const std::string& output, const std::string& workingDir = "") {
    return Start(BaseEnvironment(dir, controlDir, mode), output, workingDir);
  }
  ProgramRun Start(const std::map<std::string, std::string>& env, const std::string& output,
                   const std::string& workingDir = "") {
    return StartProgram(dir, env, workingDir.empty() ? dir.program : workingDir,
                        dir.root + "/" + output);
  }

  static bool ExitedWith(int status, int code) {
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
  }

  std::string UserValue(const std::string& section, const std::string& name) {
    sqlite3* db = nullptr;
    std::string value = "<none>";
    const std::string path = dir.home + "/.korvalis/hxuser.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "select Value from Configuration where Section=? and Name=?",
                             -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, section.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
          value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
  }

  ProgramDir dir;
  std::string control;
};

#define SKIP_WITHOUT_VM()                                                      \
  if (KRO_TEST_SANITIZED) GTEST_SKIP() << "no Java VM under a sanitizer"

TEST_F(LaunchAdminTest, RunsTheApplicationAndRefusesASecondInstance) {
  SKIP_WITHOUT_VM();
  // Started from another directory: it still finds its own files.
  ProgramRun first = Start("full", control, "first.out", dir.home);
  ASSERT_TRUE(WaitForFile(control + "/ready", kStartLimit)) << ReadTextFile(first.outputPath);

  const std::string otherControl = dir.root + "/control2";
  fs::create_directory(otherControl);
  ProgramRun second = Start("wait", otherControl, "second.out");
  const int secondStatus = WaitProgram(second.pid, kEndLimit);
  EXPECT_TRUE(ExitedWith(secondStatus, 1)) << secondStatus;
  EXPECT_NE(ReadTextFile(second.outputPath).find(kAlreadyRunning), std::string::npos)
      << ReadTextFile(second.outputPath);
  EXPECT_TRUE(IsRunning(first.pid));

  WriteTextFile(control + "/release", "");
  const int status = WaitProgram(first.pid, kEndLimit);
  EXPECT_TRUE(ExitedWith(status, 0)) << status << "\n" << ReadTextFile(first.outputPath);

  const std::string report = ReadTextFile(control + "/report.txt");
  const std::string launcher = dir.program + "/kroLauncher";
  for (const std::string& line :
       {"sdk=" + dir.program + "/kroSDK_JNI.ols", std::string("can=true"), "off_absent=" + kOk,
        std::string("enabled_before=false"), "on=" + kOk, std::string("enabled_on=true"),
        "off=" + kOk, std::string("enabled_off=false"), "on_again=" + kOk, "velmora=" + kOk,
        "set_user=" + kOk, "get_user=" + kOk + ":green", "get_system=" + kOk + ":1",
        "cipher=" + kOk + ":" + kOk + ":true"}) {
    EXPECT_NE(report.find(line + "\n"), std::string::npos) << line << "\n" << report;
  }
  EXPECT_EQ(UserValue("AdminTest", "Colour"), "green");

  const std::string entry = ReadTextFile(dir.config + "/autostart/Korvalis.desktop");
  EXPECT_NE(entry.find("Exec=\"" + launcher + "\"\n"), std::string::npos) << entry;

  // The launcher ran with its path alone, the environment the program started
  // with, and none of its descriptors.
  ASSERT_TRUE(WaitForFile(dir.program + "/kroLauncher.record", 10s));
  const std::string record = ReadTextFile(dir.program + "/kroLauncher.record");
  EXPECT_EQ(record.find("arg="), record.rfind("arg=")) << record;
  EXPECT_NE(record.find("arg=" + launcher + "\n"), std::string::npos) << record;
  EXPECT_NE(record.find("env=JAVA_HOME=/opt/kro-test-java-home\n"), std::string::npos) << record;
  EXPECT_NE(record.find("env=KRO_TEST_ADMIN_MODE=full\n"), std::string::npos) << record;
  EXPECT_NE(record.find("open_descriptors=0\n"), std::string::npos) << record;

  // The lock went with the first instance: a new one starts.
  fs::remove(control + "/ready");
  fs::remove(control + "/release");
  ProgramRun third = Start("early", control, "third.out");
  EXPECT_TRUE(ExitedWith(WaitProgram(third.pid, kStartLimit), 0)) << ReadTextFile(third.outputPath);
}

// One instance per user whatever the session's environment: a start with
// XDG_RUNTIME_DIR and one without (as after su or ssh) find the same lock.
TEST_F(LaunchAdminTest, SecondInstanceIsRefusedWithOrWithoutRuntimeFolder) {
  SKIP_WITHOUT_VM();
  struct Case {
    const char* name;
    bool firstHasRuntime;
  };
  for (const Case c : {Case{"first with, second without", true},
                       Case{"first without, second with", false}}) {
    SCOPED_TRACE(c.name);
    RemoveProgramDir(dir);
    SetUp();
    auto firstEnv = BaseEnvironment(dir, control, "wait");
    const std::string otherControl = dir.root + "/control2";
    fs::create_directory(otherControl);
    auto secondEnv = BaseEnvironment(dir, otherControl, "wait");
    (c.firstHasRuntime ? secondEnv : firstEnv).erase("XDG_RUNTIME_DIR");
    ProgramRun first = Start(firstEnv, "first.out");
    ASSERT_TRUE(WaitForFile(control + "/ready", kStartLimit)) << ReadTextFile(first.outputPath);
    ProgramRun second = Start(secondEnv, "second.out");
    EXPECT_TRUE(ExitedWith(WaitProgram(second.pid, kEndLimit), 1))
        << ReadTextFile(second.outputPath);
    EXPECT_NE(ReadTextFile(second.outputPath).find(kAlreadyRunning), std::string::npos)
        << ReadTextFile(second.outputPath);
    EXPECT_FALSE(fs::exists(otherControl + "/ready"));
    EXPECT_TRUE(IsRunning(first.pid));
    std::vector<std::string> locks;
    for (const auto& entry : fs::directory_iterator(dir.home + "/.korvalis")) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 8 && name.compare(name.size() - 8, 8, "_AC.lock") == 0) {
        locks.push_back(name);
      }
    }
    EXPECT_EQ(locks.size(), 1u);
    WriteTextFile(control + "/release", "");
    EXPECT_TRUE(ExitedWith(WaitProgram(first.pid, kEndLimit), 0)) << ReadTextFile(first.outputPath);
  }
}

// A terminate sent while showAdminClient still runs is not lost.
TEST_F(LaunchAdminTest, TerminateBeforeShowReturnsEndsTheProgram) {
  SKIP_WITHOUT_VM();
  ProgramRun run = Start("early", control, "run.out");
  const int status = WaitProgram(run.pid, kStartLimit);
  EXPECT_TRUE(ExitedWith(status, 0)) << status << "\n" << ReadTextFile(run.outputPath);
  EXPECT_TRUE(fs::is_directory(dir.home + "/.korvalis"));
}

// Under a umask that takes nothing away, the settings folder and the user
// database are private to the user, whether the program makes them or finds
// them readable by others.
TEST_F(LaunchAdminTest, SettingsFolderAndDatabaseArePrivate) {
  SKIP_WITHOUT_VM();
  struct Case {
    const char* name;
    bool existing;
  };
  for (const Case c : {Case{"made by the program", false}, Case{"found wide open", true}}) {
    SCOPED_TRACE(c.name);
    RemoveProgramDir(dir);
    SetUp();
    const std::string folder = dir.home + "/.korvalis";
    if (c.existing) {
      fs::create_directory(folder);
      WriteTextFile(folder + "/hxuser.db", "");
      fs::permissions(folder, fs::perms(0755));
      fs::permissions(folder + "/hxuser.db", fs::perms(0644));
    }
    const mode_t previousUmask = ::umask(0);
    ProgramRun run = Start("early", control, "run.out");
    ::umask(previousUmask);
    EXPECT_TRUE(ExitedWith(WaitProgram(run.pid, kStartLimit), 0)) << ReadTextFile(run.outputPath);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(folder + "/hxuser.db").permissions(), fs::perms(0600));
    EXPECT_NE(UserValue("HXUSERDB", "MAJOR"), "<none>");
  }
}

TEST_F(LaunchAdminTest, ShowsTheSwingSideOnADisplay) {
  SKIP_WITHOUT_VM();
  XvfbDisplay display;
  ASSERT_TRUE(display.Running());
  auto env = BaseEnvironment(dir, control, "full");
  env["DISPLAY"] = display.Name();
  ProgramRun run = Start(env, "run.out");
  ASSERT_TRUE(WaitForFile(control + "/ready", kStartLimit)) << ReadTextFile(run.outputPath);
  WriteTextFile(control + "/release", "");
  const int status = WaitProgram(run.pid, kEndLimit);
  EXPECT_TRUE(ExitedWith(status, 0)) << status << "\n" << ReadTextFile(run.outputPath);
  EXPECT_NE(ReadTextFile(control + "/report.txt").find("frame=shown\n"), std::string::npos)
      << ReadTextFile(control + "/report.txt");
}

// Two very first starts at once: the one whose folder creation loses the
// race (the other start made the folder and took the lock just before) is
// told that the program is already active.
TEST_F(LaunchAdminTest, StartLosingTheRaceForTheFirstFolderShowsAlreadyActive) {
  const std::string folder = dir.home + "/.korvalis";
  auto env = BaseEnvironment(dir, control, "wait");
  env["LD_PRELOAD"] = std::string(KRO_TEST_PROFILE_PRELOAD) + ":" + KRO_TEST_RACE_PRELOAD;
  env["KRO_TEST_RACE_LOCK"] = SingleInstanceLockPath(folder);
  ProgramRun run = Start(env, "run.out");
  const int status = WaitProgram(run.pid, kStartLimit);
  const std::string output = ReadTextFile(run.outputPath);
  EXPECT_TRUE(ExitedWith(status, 1)) << status << "\n" << output;
  EXPECT_NE(output.find(kAlreadyRunning), std::string::npos) << output;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700));
}

int RunQuietly(const std::vector<std::string>& command) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A command that runs the program with `folder` bind-mounted read-only onto
// itself in a private mount namespace: with CAP_SYS_ADMIN directly, else in
// a user namespace of its own. Empty when neither can be had here.
std::vector<std::string> ReadOnlyFolderWrapper(const std::string& folder) {
  const std::string script =
      "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
      "! touch \"$1/.writable\" 2>/dev/null && shift && exec \"$@\"";
  const std::vector<std::vector<std::string>> namespaces = {
      {"unshare", "--mount", "--propagation", "private"},
      {"unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"}};
  for (const auto& prefix : namespaces) {
    std::vector<std::string> wrapper = prefix;
    for (const std::string& word : {std::string("sh"), std::string("-c"), script,
                                    std::string("sh"), folder}) {
      wrapper.push_back(word);
    }
    std::vector<std::string> probe = wrapper;
    probe.push_back("true");
    if (RunQuietly(probe) == 0) return wrapper;
  }
  return {};
}

// On a read-only home the program starts with the settings it has: it
// locks its existing lock file and reads the user database; only a set
// fails. Without its lock file there, the start ends with the message.
TEST_F(LaunchAdminTest, ReadOnlyHomeStartsAndReadsItsSettings) {
  SKIP_WITHOUT_VM();
  const std::vector<std::string> wrapper = ReadOnlyFolderWrapper(dir.home);
  if (wrapper.empty()) {
    const char* reason = "no private mount namespace: needs CAP_SYS_ADMIN, or unshare "
                         "--user --map-root-user --mount to be allowed";
    // CI must run it: a skip there would hide the case.
    if (std::getenv("CI") != nullptr) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  ProgramRun first = Start("early", control, "first.out");
  ASSERT_TRUE(ExitedWith(WaitProgram(first.pid, kStartLimit), 0)) << ReadTextFile(first.outputPath);
  ASSERT_TRUE(fs::exists(SingleInstanceLockPath(dir.home + "/.korvalis")));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.home + "/.korvalis/hxuser.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "insert into Configuration (Section,Name,Value) "
                         "values ('AdminTest','Colour','blue')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  ProgramRun run = StartProgram(dir, BaseEnvironment(dir, control, "full"), dir.program,
                                dir.root + "/run.out", wrapper);
  ASSERT_TRUE(WaitForFile(control + "/ready", kStartLimit)) << ReadTextFile(run.outputPath);
  WriteTextFile(control + "/release", "");
  EXPECT_TRUE(ExitedWith(WaitProgram(run.pid, kEndLimit), 0)) << ReadTextFile(run.outputPath);
  const std::string report = ReadTextFile(control + "/report.txt");
  EXPECT_EQ(report.find("set_user=" + kOk + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("get_user=" + kOk + ":blue\n"), std::string::npos) << report;
  EXPECT_NE(report.find("get_system=" + kOk + ":1\n"), std::string::npos) << report;
  EXPECT_EQ(UserValue("AdminTest", "Colour"), "blue");

  // The same home without its lock file (provisioned by an administrator,
  // or the lock removed): no lock can be taken, and the start says so.
  fs::remove(SingleInstanceLockPath(dir.home + "/.korvalis"));
  ProgramRun refused = StartProgram(dir, BaseEnvironment(dir, control, "early"), dir.program,
                                    dir.root + "/lockless.out", wrapper);
  const int status = WaitProgram(refused.pid, kStartLimit);
  const std::string output = ReadTextFile(refused.outputPath);
  EXPECT_TRUE(ExitedWith(status, 1)) << status << "\n" << output;
  EXPECT_NE(output.find(kAlreadyRunning), std::string::npos) << output;
}

constexpr uid_t kOtherUser = 65534;

#define SKIP_WITHOUT_ROOT()                                                    \
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files needs root (chown)"

// An older build left the settings folder open to others; another user
// planted a lock file there and holds a flock on it. The user's program
// replaces it with its own and starts.
TEST_F(LaunchAdminTest, LockFileHeldByAnotherUserDoesNotKeepTheProgramOut) {
  SKIP_WITHOUT_VM();
  SKIP_WITHOUT_ROOT();
  const std::string folder = dir.home + "/.korvalis";
  const std::string lock = SingleInstanceLockPath(folder);
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms(0777));
  WriteTextFile(lock, "");
  ASSERT_EQ(::chown(lock.c_str(), kOtherUser, kOtherUser), 0);
  int locked[2];
  ASSERT_EQ(::pipe(locked), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(lock.c_str(), O_RDONLY);
    const char done = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(locked[1], &done, 1);
    ::pause();
    ::_exit(0);
  }
  char done = 'n';
  ASSERT_EQ(::read(locked[0], &done, 1), 1);
  ASSERT_EQ(done, 'y');

  ProgramRun run = Start("early", control, "run.out");
  const int status = WaitProgram(run.pid, kStartLimit);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(locked[0]);
  ::close(locked[1]);
  const std::string output = ReadTextFile(run.outputPath);
  EXPECT_TRUE(ExitedWith(status, 0)) << status << "\n" << output;
  EXPECT_EQ(output.find(kAlreadyRunning), std::string::npos) << output;
  struct stat info;
  ASSERT_EQ(::lstat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700));
}

// A hot journal that would roll the user's database back to pages with
// `planted` in AdminTest/Colour: taken from an open transaction that removes
// the row (SQLite writes the journal's header as valid at once when it does
// not sync), then the row is removed for good.
void PlantableJournal(const std::string& database, const std::string& journal) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  const auto exec = [db](const char* sql) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  };
  exec("insert into Configuration (Section,Name,Value) values ('AdminTest','Colour','planted')");
  exec("pragma synchronous=off");
  exec("begin");
  exec("delete from Configuration where Section='AdminTest'");
  fs::copy_file(database + "-journal", journal);
  exec("rollback");
  exec("delete from Configuration where Section='AdminTest'");
  sqlite3_close(db);
}

// Reads AdminTest/Colour as SQLite does, journal replay included.
std::string ReadColour(const std::string& database) {
  sqlite3* db = nullptr;
  std::string value = "<none>";
  if (sqlite3_open(database.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select Value from Configuration where Section='AdminTest'", -1,
                           &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

// Another user planted a hot journal beside the user's own database: the
// start ends as with a database that cannot be opened (no message), and
// neither file is touched, so the planted row is never rolled in.
TEST_F(LaunchAdminTest, HotJournalOfAnotherUserEndsTheStartUnread) {
  SKIP_WITHOUT_VM();
  SKIP_WITHOUT_ROOT();
  const std::string folder = dir.home + "/.korvalis";
  const std::string database = folder + "/hxuser.db";
  ProgramRun first = Start("early", control, "first.out");
  ASSERT_TRUE(ExitedWith(WaitProgram(first.pid, kStartLimit), 0)) << ReadTextFile(first.outputPath);
  const std::string journal = dir.root + "/planted-journal";
  PlantableJournal(database, journal);
  if (HasFatalFailure()) return;
  // The journal does what it is planted for when SQLite opens a copy.
  fs::create_directory(dir.root + "/probe");
  fs::copy_file(database, dir.root + "/probe/hxuser.db");
  fs::copy_file(journal, dir.root + "/probe/hxuser.db-journal");
  ASSERT_EQ(ReadColour(dir.root + "/probe/hxuser.db"), "planted");

  fs::permissions(folder, fs::perms(0777));
  fs::copy_file(journal, database + "-journal");
  ASSERT_EQ(::chown((database + "-journal").c_str(), kOtherUser, kOtherUser), 0);
  const std::string databaseBefore = ReadTextFile(database);
  const std::string journalBefore = ReadTextFile(database + "-journal");

  ProgramRun run = Start("early", control, "run.out");
  const int status = WaitProgram(run.pid, kStartLimit);
  const std::string output = ReadTextFile(run.outputPath);
  EXPECT_TRUE(ExitedWith(status, 1)) << status << "\n" << output;
  EXPECT_EQ(output.find("Korvalis - Error"), std::string::npos) << output;
  EXPECT_TRUE(ReadTextFile(database) == databaseBefore) << "the database changed";
  EXPECT_TRUE(ReadTextFile(database + "-journal") == journalBefore) << "the journal changed";
}

// Start-up failures: each ends with exit code 1 in bounded time, with its
// message on the console (no display) or none.
struct FailureCase {
  const char* name;
  bool needsVm;
  void (*prepare)(const ProgramDir& dir);
  const char* mode;
  const char* message;  // NULL: no start-up message
};

void FakeJvm(const ProgramDir& dir, const char* library) {
  fs::remove(dir.program + "/jvm");
  fs::create_directories(dir.program + "/jvm/lib/server");
  fs::copy_file(library, dir.program + "/jvm/lib/server/libjvm.so");
}

const FailureCase kFailures[] = {
    {"jvm_missing", false, [](const ProgramDir& d) { fs::remove(d.program + "/jvm"); }, "wait",
     kNoJavaRuntime},
    {"jvm_library_not_loadable", false,
     [](const ProgramDir& d) {
       fs::remove(d.program + "/jvm");
       fs::create_directories(d.program + "/jvm/lib/server");
       WriteTextFile(d.program + "/jvm/lib/server/libjvm.so", "not a library");
     },
     "wait", kNoJavaRuntime},
    {"boot_config_missing", false, [](const ProgramDir& d) { fs::remove(d.program + "/bootAC.cfg"); },
     "wait", kInternalError},
    {"boot_config_empty", false,
     [](const ProgramDir& d) { WriteTextFile(d.program + "/bootAC.cfg", ""); }, "wait",
     kInternalError},
    {"boot_config_without_archives", false,
     [](const ProgramDir& d) { WriteTextFile(d.program + "/bootAC.cfg", "[Other]\na.jar=\n"); },
     "wait", kInternalError},
    {"boot_config_empty_section", false,
     [](const ProgramDir& d) { WriteTextFile(d.program + "/bootAC.cfg", "[Archives]\n"); },
     "wait", kInternalError},
    {"jvm_without_create_function", false,
     [](const ProgramDir& d) { FakeJvm(d, KRO_FAKE_JVM_NO_CREATE); }, "wait", kNoCreateFunction},
    {"jvm_creation_fails", false,
     [](const ProgramDir& d) { FakeJvm(d, KRO_FAKE_JVM_CREATE_FAILS); }, "wait", kNoVmInstance},
    {"user_folder_is_a_file", false,
     [](const ProgramDir& d) { WriteTextFile(d.home + "/.korvalis", "a file"); }, "wait", nullptr},
    {"show_returns_non_zero", true, [](const ProgramDir&) {}, "fail", nullptr},
    {"archive_missing", true,
     [](const ProgramDir& d) { fs::remove(d.program + "/extac/adminapp.jar"); }, "wait", nullptr},
};

TEST_F(LaunchAdminTest, StartupFailuresEndWithExitCodeOne) {
  for (const FailureCase& failure : kFailures) {
    SCOPED_TRACE(failure.name);
    if (failure.needsVm && KRO_TEST_SANITIZED) continue;
    RemoveProgramDir(dir);
    SetUp();
    failure.prepare(dir);
    ProgramRun run = Start(failure.mode, control, std::string(failure.name) + ".out");
    const int status = WaitProgram(run.pid, kStartLimit);
    const std::string output = ReadTextFile(run.outputPath);
    EXPECT_TRUE(ExitedWith(status, 1)) << status << "\n" << output;
    if (failure.message != nullptr) {
      EXPECT_NE(output.find(failure.message), std::string::npos) << output;
    } else {
      EXPECT_EQ(output.find("Korvalis - Error"), std::string::npos) << output;
    }
  }
}

// The end of the session: the program runs on for the delay, then ends by
// the signal.
TEST_F(LaunchAdminTest, SessionEndSignalDelaysTheEnd) {
  SKIP_WITHOUT_VM();
  ProgramRun run = Start("wait", control, "run.out");
  ASSERT_TRUE(WaitForFile(control + "/ready", kStartLimit)) << ReadTextFile(run.outputPath);
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(IsRunning(run.pid));
  const int status = WaitProgram(run.pid, kEndLimit);
  const auto elapsed = std::chrono::steady_clock::now() - sent;
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_GE(elapsed, 7900ms);
}

}  // namespace
