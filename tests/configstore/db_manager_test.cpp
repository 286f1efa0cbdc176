/*
 * Exercises the krodb database layer on real SQLite files in folders made by
 * kro_test::StoreFolders. The fixture installs the store file hook, writes a system database, then
 * opens it read-only beside a writable user database through CkroDBManager::OpenAll. Statements
 * from BuildInsertSql, BuildSelectSql, BuildDeleteSql and BuildUpdateSql then run through Execute
 * against one database chosen by name. Results are checked both in the ExecResult rows and by
 * reading the files directly with kro_test::ReadRows. The free-standing tests call OpenDatabase
 * and CollectRowCallback directly for size limits, file modes, file ownership and refused specs.
 */
#include "configstore/db/db_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "configstore/db/store_file_hook.h"
#include "platform/files/file_handle.h"
#include "store_fixture.h"

using namespace krodb;
using kro_test::Row;

namespace {

// The arguments fill DatabaseSpec in declaration order, so swapping access and writable here
// changes which branch OpenDatabase takes.
Krnl::RefPtr<DatabaseSpec> Spec(const std::string& name, const std::string& path,
                                int32_t access, int32_t writable, uint32_t maxSize) {
  return Krnl::MakeRef<DatabaseSpec>(DatabaseSpec{name, path, access, writable, maxSize});
}

// The bytes are all 'x', not a SQLite header, so the file is only a size on disk and SQLite will
// not open it as a database.
void WriteFile(const std::string& path, size_t size) {
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Reports every file as unreadable, so a system statement reaches the path where the hook itself
// fails.
kroStatus FailingHook(const char*, std::vector<char>*) { return KRO_E_NO_VALUE; }

class DbManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is process-wide and must be in place before OpenAll, because statements on the
    // system database read its file through it.
    SetStoreFileHook(&ReadWholeFileUtf8);
    // System versions 1.0.0 and a single default row; the user database is not made here but by
    // OpenAll.
    kro_test::MakeSystemDb(folders_.SystemDb(), kro_test::Versions("HXSYSTEMDB", "1", "0", "0"),
                           {{"S", "N", "V"}});
    // The user database gets a 51200-byte limit, the figure the size tests below are built around.
    ASSERT_EQ(manager_.OpenAll({Spec("HXSYSTEM", kSystemDatabaseFile, 0, 0, 0),
                                Spec("HXUSER", folders_.UserDb(), 2, 1, 51200)}),
              KRO_OK);
  }
  // Clears the global hook so no later test starts with this fixture's reader.
  void TearDown() override { SetStoreFileHook(nullptr); }

  // A result object is always made and filled; it is handed back only when the caller asks for it.
  kroStatus Run(const std::string& db, const SqlStatement& statement,
                Krnl::RefPtr<ExecResult>* out = nullptr) {
    auto result = Krnl::MakeRef<ExecResult>();
    const kroStatus status = manager_.Execute(db, {statement}, result);
    if (out != nullptr) *out = result;
    return status;
  }
  kroStatus Insert(const std::string& s, const std::string& n, const std::string& v) {
    SqlStatement statement;
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function that returns a status.
    EXPECT_EQ(BuildInsertSql(s, n, v, &statement), KRO_OK);
    return Run("HXUSER", statement);
  }

  kro_test::StoreFolders folders_;
  CkroDBManager manager_;
};

TEST_F(DbManagerTest, WritableDatabaseGetsBothTables) {
  auto result = Krnl::MakeRef<ExecResult>();
  ASSERT_EQ(manager_.Execute("HXUSER",
                             {PlainSql("select name from sqlite_master where type='table' "
                                       "order by name")},
                             result),
            KRO_OK);
  // Two rows sorted by name: the writable database gets both tables on open, while the fixture
  // wrote neither.
  ASSERT_EQ(result->rows.size(), 2u);
  EXPECT_EQ(result->rows[0]->columns[0]->columnValue, "Configuration");
  EXPECT_EQ(result->rows[1]->columns[0]->columnValue, "DeltaTrustBase");
  EXPECT_EQ(result->statementCount, 1);
}

// Quotes, SQL fragments and LIKE characters are data: stored and read back
// byte for byte, and the other rows stay as they were.
TEST_F(DbManagerTest, ValuesAreDataNotSql) {
  const std::string hostile[] = {
      "it's",
      "'); delete from Configuration; --",
      "x' OR '1'='1",
      "\"double\" and 'single'",
      "Grüße ✓",
  };
  ASSERT_EQ(Insert("keep", "me", "intact"), KRO_OK);
  // Each hostile text is both the name and the value of its row, so either column would show a
  // broken quote.
  for (const std::string& text : hostile) ASSERT_EQ(Insert("sec", text, text), KRO_OK) << text;
  // Read straight from the file, bypassing the manager, so the check sees the bytes SQLite
  // actually stored.
  const auto rows = kro_test::ReadRows(folders_.UserDb(), "Configuration");
  ASSERT_EQ(rows.size(), 1 + std::size(hostile));
  EXPECT_EQ(rows[0], Row("keep", "me", "intact"));
  for (size_t i = 0; i < std::size(hostile); ++i) {
    EXPECT_EQ(rows[i + 1], Row("sec", hostile[i], hostile[i]));
  }
  // Read back through a select whose pattern is the text itself.
  SqlStatement select;
  ASSERT_EQ(BuildSelectSql("", "sec", "x' OR '1'='1", "", &select), KRO_OK);
  Krnl::RefPtr<ExecResult> result;
  ASSERT_EQ(Run("HXUSER", select, &result), KRO_OK);
  // Exactly one row: had the quote ended the literal, the OR would have matched every "sec" row.
  ASSERT_EQ(result->rows.size(), 1u);
}

// A select matches texts literally, a delete as patterns; both ignore ASCII
// case and take an empty text as "any".
TEST_F(DbManagerTest, SelectMatchesTextsAndDeleteMatchesPatterns) {
  // Four rows: "A" and "a" differ only in case, and "_"/"t%" are LIKE wildcards stored as data.
  const std::vector<Row> rows = {
      {"A", "one", "1"}, {"a", "two", "2"}, {"B", "three", "3"}, {"_", "t%", "4"}};
  for (const auto& [s, n, v] : rows) ASSERT_EQ(Insert(s, n, v), KRO_OK);
  struct Case {
    const char* section;
    const char* name;
    size_t selected;
    size_t deleted;
  };
  // For {"_", "t%"} a select finds only the row with those literal texts (1), while a delete
  // treats them as patterns: "_" matches each one-character section and "t%" each name starting
  // with t, namely two, three and t%, so 3 rows go. "T%" gives the same counts because case is
  // ignored.
  const Case cases[] = {
      {"", "", 4, 4}, {"a", "", 2, 2}, {"_", "t%", 1, 3}, {"_", "T%", 1, 3}, {"B", "one", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.name);
    SqlStatement select;
    ASSERT_EQ(BuildSelectSql("", c.section, c.name, "", &select), KRO_OK);
    Krnl::RefPtr<ExecResult> result;
    ASSERT_EQ(Run("HXUSER", select, &result), KRO_OK);
    EXPECT_EQ(result->rows.size(), c.selected);

    SqlStatement remove;
    ASSERT_EQ(BuildDeleteSql(c.section, c.name, "", &remove), KRO_OK);
    ASSERT_EQ(Run("HXUSER", remove), KRO_OK);
    EXPECT_EQ(kro_test::ReadRows(folders_.UserDb(), "Configuration").size(), 4 - c.deleted);
    // Empties the table and reinserts the four rows so each case starts from the same contents.
    ASSERT_EQ(Run("HXUSER", PlainSql("delete from Configuration")), KRO_OK);
    for (const auto& [s, n, v] : rows) ASSERT_EQ(Insert(s, n, v), KRO_OK);
  }
}

TEST_F(DbManagerTest, FailuresAndTheirStatuses) {
  SqlStatement emptyUpdate;
  // Building succeeds; only the execution of this update reports KRO_E_FAILED.
  ASSERT_EQ(BuildUpdateSql(1, "", "", "", &emptyUpdate), KRO_OK);
  EXPECT_EQ(Run("HXUSER", emptyUpdate), KRO_E_FAILED);
  EXPECT_EQ(Run("HXUSER", PlainSql("select * from NoSuchTable")), KRO_E_FAILED);
  // An unknown database name, an empty SQL text and an empty statement list each give a status of
  // their own.
  EXPECT_EQ(Run("NOPE", PlainSql("select 1")), KRO_E_NO_VALUE);
  EXPECT_EQ(Run("HXUSER", PlainSql("")), KRO_E_BAD_LENGTH);
  EXPECT_EQ(manager_.Execute("HXUSER", {}, Krnl::MakeRef<ExecResult>()), KRO_E_INVALID_ARG);
  // The system database is read-only.
  SqlStatement insert;
  ASSERT_EQ(BuildInsertSql("s", "n", "v", &insert), KRO_OK);
  // The insert builds fine; only running it against the read-only system database fails.
  EXPECT_EQ(Run("HXSYSTEM", insert), KRO_E_FAILED);
}

TEST_F(DbManagerTest, SystemStatementsNeedAReadableFileThroughTheHook) {
  const SqlStatement select = PlainSql("select count(*) from Configuration");
  EXPECT_EQ(Run("HXSYSTEM", select), KRO_OK);
  // The hook is consulted on each system statement, not only at open: with none installed the same
  // select now fails.
  SetStoreFileHook(nullptr);
  EXPECT_EQ(Run("HXSYSTEM", select), KRO_E_NO_CALLBACK);
  SetStoreFileHook(&FailingHook);
  EXPECT_EQ(Run("HXSYSTEM", select), KRO_E_FILE_UNUSABLE);
  // The user database does not go through the hook, so it still answers with the failing hook
  // installed.
  EXPECT_EQ(Run("HXUSER", select), KRO_OK);
}

TEST_F(DbManagerTest, NullColumnReadsAsEmptyText) {
  Krnl::RefPtr<ExecResult> result;
  // A NULL column comes back as empty text while keeping its alias as the column name.
  ASSERT_EQ(Run("HXUSER", PlainSql("select NULL as Value, 'x' as Name"), &result), KRO_OK);
  ASSERT_EQ(result->rows.size(), 1u);
  EXPECT_EQ(result->rows[0]->columns[0]->columnName, "Value");
  EXPECT_EQ(result->rows[0]->columns[0]->columnValue, "");
  EXPECT_EQ(result->rows[0]->columns[1]->columnValue, "x");
}

TEST(CollectRow, RefusesWhatItCannotRepresent) {
  std::vector<Krnl::RefPtr<ConfigRow>> rows;
  const char* values[] = {"v"};
  const char* names[] = {nullptr};
  const char* good[] = {"c"};
  // Zero columns or a null value array returns 2, a null column name returns 16; none of these
  // calls adds a row.
  EXPECT_EQ(CollectRowCallback(&rows, 0, values, good), 2);
  EXPECT_EQ(CollectRowCallback(&rows, 1, nullptr, good), 2);
  EXPECT_EQ(CollectRowCallback(&rows, 1, values, names), 16);
  EXPECT_TRUE(rows.empty());
  // Only a well-formed row returns 0 and appends.
  EXPECT_EQ(CollectRowCallback(&rows, 1, values, good), 0);
  EXPECT_EQ(rows.size(), 1u);
}

TEST(OpenDatabase, SizeLimitDeletesLargerFilesWithTheirJournals) {
  kro_test::StoreFolders folders;
  struct Case {
    size_t size;
    bool kept;
  };
  // The limit is inclusive: exactly 51200 bytes stays, one byte more is deleted.
  for (const Case c : {Case{51200, true}, Case{51201, false}}) {
    const std::string path = folders.Path("home/.korvalis/hxuser.db");
    WriteFile(path, c.size);
    // A stale journal beside the file, to show that deletion takes it too.
    WriteFile(path + "-journal", 10);
    sqlite3* db = nullptr;
    const kroStatus status = OpenDatabase(Spec("HXUSER", path, 2, 1, 51200), &db);
    if (c.kept) {
      // The junk file is kept and SQLite refuses it as a database.
      EXPECT_EQ(status, KRO_E_FAILED);
      EXPECT_EQ(db, nullptr);
      EXPECT_TRUE(std::filesystem::exists(path));
    } else {
      ASSERT_EQ(status, KRO_OK);
      ASSERT_NE(db, nullptr);
      EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
      sqlite3_close(db);
      // After deletion a fresh database is created, smaller than the limit.
      EXPECT_LT(std::filesystem::file_size(path), 51200u);
    }
    // Both paths are removed so the next case starts without leftovers.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
  }
}

// The user database is private whatever the umask: made 0600, an existing
// wider file tightened, and the journal of a write no wider than the file.
TEST(OpenDatabase, WritableDatabaseFileIsPrivateToTheUser) {
  kro_test::StoreFolders folders;
  const std::string path = folders.UserDb();
  const auto modeOf = [](const std::string& p) {
    struct stat info;
    return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
  };
  // With umask 0, files are created with whatever mode is requested, so any 0600 seen must come
  // from the store itself.
  const mode_t previousUmask = ::umask(0);
  struct Case {
    const char* name;
    int existingMode;  // -1: no file yet
  };
  for (const Case c : {Case{"new file", -1}, Case{"0644 file", 0644}, Case{"0666 file", 0666}}) {
    std::filesystem::remove(path);
    if (c.existingMode >= 0) {
      sqlite3* plain = nullptr;
      // A plain SQLite file with an unrelated table, made outside the store and then widened with
      // chmod.
      ASSERT_EQ(sqlite3_open(path.c_str(), &plain), SQLITE_OK);
      kro_test::Exec(plain, "create table Other (x)");
      sqlite3_close(plain);
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(OpenDatabase(Spec("HXUSER", path, 2, 1, 51200), &db), KRO_OK) << c.name;
    EXPECT_EQ(modeOf(path), 0600u) << c.name;
    // The transaction is left open so the rollback journal exists on disk when its mode is read.
    kro_test::Exec(db, "begin; insert into Configuration (Section,Name,Value) values ('s','n','v')");
    EXPECT_EQ(modeOf(path + "-journal"), 0600u) << c.name;
    kro_test::Exec(db, "commit");
    sqlite3_close(db);
  }
  ::umask(previousUmask);
  // The read-only system database is not the store's to change.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(OpenDatabase(Spec("HXSYSTEM", path, 0, 0, 0), &db), KRO_OK);
  sqlite3_close(db);
  EXPECT_EQ(modeOf(path), 0644u);
}

// Files another user planted in the settings folder (while it was open to
// others) are never used nor removed: the database does not open, even when
// its size would have it deleted. A planted symbolic link is its owner's.
TEST(OpenDatabase, FilesOfAnotherUserAreRefusedAndKept) {
  // lchown to a different owner needs root, so the test skips otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files needs root (chown)";
  // Any uid other than the one running the test serves.
  constexpr uid_t kOtherUser = 65534;
  struct Case {
    const char* name;
    const char* foreign;  // the entry given to the other user
    bool symlink;         // that entry is a link to the user's own file
  };
  const Case cases[] = {
      {"database", "hxuser.db", false},
      {"database as a link", "hxuser.db", true},
      {"rollback journal", "hxuser.db-journal", false},
      {"write-ahead log", "hxuser.db-wal", false},
      {"shared memory", "hxuser.db-shm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::StoreFolders folders;
    const std::string path = folders.UserDb();
    const std::string own = folders.Path("home/own.db");
    const std::string foreign = folders.Path(std::string("home/.korvalis/") + c.foreign);
    // Above the size limit: a file the store would otherwise delete.
    WriteFile(c.symlink ? own : path, 51201);
    if (c.symlink) {
      // In the link case the database path is a symbolic link to the user's own file, and the link
      // itself is what changes owner.
      ASSERT_EQ(::symlink(own.c_str(), path.c_str()), 0);
    }
    // For the database cases the foreign entry is the database path and was just written; the side
    // files get 10 bytes of their own.
    if (foreign != path) WriteFile(foreign, 10);
    // lchown changes the entry itself, so for a link the target keeps its owner.
    ASSERT_EQ(::lchown(foreign.c_str(), kOtherUser, kOtherUser), 0);

    sqlite3* db = nullptr;
    // Refused before any SQLite handle is made, so db stays null.
    EXPECT_EQ(OpenDatabase(Spec("HXUSER", path, 2, 1, 51200), &db), KRO_E_DECODE);
    EXPECT_EQ(db, nullptr);
    // Closing a null handle does nothing in SQLite.
    sqlite3_close(db);
    struct stat info;
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(::lstat(foreign.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser);
    // The size shows the oversized file was neither deleted nor rewritten.
    EXPECT_EQ(std::filesystem::file_size(c.symlink ? own : path), 51201u);
  }
}

TEST(OpenDatabase, SpecsAndPathsThatCannotOpen) {
  kro_test::StoreFolders folders;
  CkroDBManager manager;
  // Execute before any OpenAll reports the manager unavailable rather than an unknown name.
  EXPECT_EQ(manager.Execute("HXUSER", {PlainSql("select 1")}, Krnl::MakeRef<ExecResult>()),
            KRO_E_UNAVAILABLE);
  EXPECT_EQ(manager.OpenAll({Spec("", "x.db", 0, 1, 0)}), KRO_E_INVALID_ARG);
  EXPECT_EQ(manager.OpenAll({Spec("X", "", 0, 1, 0)}), KRO_E_INVALID_ARG);
  // Access 2 with writable 0 is refused before any file is touched.
  EXPECT_EQ(manager.OpenAll({Spec("X", "x.db", 2, 0, 0)}), KRO_E_ACCESS_DENIED);
  // A writable spec whose folder does not exist, and a read-only spec whose file does not exist,
  // both fail as KRO_E_DECODE.
  EXPECT_EQ(manager.OpenAll({Spec("X", folders.Path("missing/dir/x.db"), 0, 1, 0)}),
            KRO_E_DECODE);
  EXPECT_EQ(manager.OpenAll({Spec("X", folders.Path("absent.db"), 0, 0, 0)}), KRO_E_DECODE);
  // No failed OpenAll leaves the manager open.
  EXPECT_FALSE(manager.IsOpen());
  EXPECT_EQ(CreateUserTables(nullptr), KRO_E_INVALID_ARG);
}

}  // namespace
