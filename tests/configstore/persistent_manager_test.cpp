/*
 * Tests CkroPersistentManager on real SQLite files: Open reads the system database through the
 * given file hook, compares its version rows with those of the user database, and seeds the user
 * database with the system's defaults on a first start or a version change. Once open, the store
 * gets, sets and deletes user properties, reads system properties, and refuses rows it finds
 * twice. Further tests cover literal name matching, a writer killed mid-run, and a size limit that
 * refuses the set which would exceed it. The fixture builds the system database per test and reads
 * the user database directly to compare rows.
 */
#include "configstore/store/persistent_manager.h"

#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "configstore/db/store_file_hook.h"
#include "store_fixture.h"

using namespace krodb;
using kro_test::Row;
using kro_test::Versions;

namespace {

// Takes a by value so the copy can be appended to and returned.
std::vector<Row> Concat(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StoreTest : public ::testing::Test {
 protected:
  // Clears the process-wide store file hook so no test inherits the one an earlier Open used.
  void TearDown() override { SetStoreFileHook(nullptr); }

  // A system database at version 1.2.3 whose defaults carry the same
  // user version and the rows given.
  void System(const std::vector<Row>& defaults, const std::string& minor = "2") {
    // The minor number goes into both version sets, so one argument changes the system version and
    // the user version the defaults carry.
    kro_test::MakeSystemDb(folders_.SystemDb(), Versions("HXSYSTEMDB", "1", minor, "3"),
                           Concat(Versions("HXUSERDB", "1", minor, "3"), defaults));
  }
  // Reads the file directly, not through the store, so the rows are those SQLite holds.
  std::vector<Row> UserRows() { return kro_test::ReadRows(folders_.UserDb(), "Configuration"); }

  kro_test::StoreFolders folders_;
};

TEST_F(StoreTest, FirstStartSeedsEveryDefaultBeforeAnyRead) {
  System({{"GLOBAL", "Language", "de"}, {"Reader", "Poll", "500"}});
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  EXPECT_TRUE(store.IsOpen());
  // The three version rows come first, then the defaults in the order given, all present on disk
  // once Open returns.
  EXPECT_EQ(UserRows(), Concat(Versions("HXUSERDB", "1", "2", "3"),
                               {{"GLOBAL", "Language", "de"}, {"Reader", "Poll", "500"}}));
  std::string value;
  EXPECT_EQ(store.GetUserProperty("Reader", "Poll", &value), KRO_OK);
  EXPECT_EQ(value, "500");
  EXPECT_EQ(store.GetSystemProperty("HXSYSTEMDB", "MINOR", &value), KRO_OK);
  EXPECT_EQ(value, "2");
}

TEST_F(StoreTest, EqualVersionsKeepTheUsersSettingsAndAChangedMinorResetsThem) {
  System({{"GLOBAL", "Language", "de"}});
  {
    CkroPersistentManager store;
    ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
    ASSERT_EQ(store.SetUserProperty("GLOBAL", "Language", "en"), KRO_OK);
    ASSERT_EQ(store.SetUserProperty("Mine", "Added", "yes"), KRO_OK);
  }
  const auto changed = UserRows();
  {
    CkroPersistentManager store;
    ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
    // Equal versions leave the user's rows, the changed value and the added row alike, untouched.
    EXPECT_EQ(UserRows(), changed);
  }
  System({{"GLOBAL", "Language", "de"}}, "9");
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  // After the minor changes from 2 to 9, the user's rows are replaced: Language is back to "de"
  // and Mine/Added is gone.
  EXPECT_EQ(UserRows(), Concat(Versions("HXUSERDB", "1", "9", "3"), {{"GLOBAL", "Language", "de"}}));
}

TEST_F(StoreTest, OpenFailures) {
  struct Case {
    const char* name;
    std::vector<Row> configuration;
    std::vector<Row> defaults;
    kroStatus status;
  };
  // A missing MAJOR row, a doubled MINOR row, a default with an empty value and an empty default
  // set each give their own status.
  const Case cases[] = {
      {"no MAJOR row", {{"HXSYSTEMDB", "MINOR", "0"}, {"HXSYSTEMDB", "SUBMINOR", "0"}},
       Versions("HXUSERDB", "1", "0", "0"), KRO_E_NO_VALUE},
      {"two MINOR rows", Concat(Versions("HXSYSTEMDB", "1", "0", "0"), {{"HXSYSTEMDB", "MINOR", "1"}}),
       Versions("HXUSERDB", "1", "0", "0"), KRO_E_BAD_LENGTH},
      {"default with empty value", Versions("HXSYSTEMDB", "1", "0", "0"),
       {{"GLOBAL", "Empty", ""}}, KRO_E_INVALID_ARG},
      {"no defaults", Versions("HXSYSTEMDB", "1", "0", "0"), {}, KRO_E_NO_VALUE},
  };
  for (const Case& c : cases) {
    // Removing the user database makes every case a first start.
    std::filesystem::remove(folders_.UserDb());
    kro_test::MakeSystemDb(folders_.SystemDb(), c.configuration, c.defaults);
    CkroPersistentManager store;
    EXPECT_EQ(store.Open(&ReadWholeFileUtf8), c.status) << c.name;
    EXPECT_FALSE(store.IsOpen()) << c.name;
    std::string value;
    // A failed Open leaves the store closed, so reads report it unavailable.
    EXPECT_EQ(store.GetUserProperty("GLOBAL", "x", &value), KRO_E_UNAVAILABLE) << c.name;
  }
}

TEST_F(StoreTest, OpenNeedsTheHookAndAProfile) {
  System({{"GLOBAL", "Language", "de"}});
  CkroPersistentManager store;
  EXPECT_EQ(store.Open(nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(OpenConfigStore(nullptr), KRO_E_INVALID_ARG);
  std::filesystem::remove(folders_.SystemDb());
  // With the system database gone Open reports no value.
  EXPECT_EQ(store.Open(&ReadWholeFileUtf8), KRO_E_NO_VALUE);
  kro_test::ProfileFolder().clear();
  // With the profile folder empty as well the status is KRO_E_BAD_LENGTH, so the profile is
  // checked before the system database is read.
  EXPECT_EQ(store.Open(&ReadWholeFileUtf8), KRO_E_BAD_LENGTH);
  EXPECT_FALSE(store.IsOpen());
}

TEST_F(StoreTest, PropertyOperations) {
  System({{"GLOBAL", "Language", "de"}});
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  std::string value;
  // Update by ID keeps the row count; a new name inserts.
  const size_t before = UserRows().size();
  ASSERT_EQ(store.SetUserProperty("GLOBAL", "Language", "fr"), KRO_OK);
  // Updating an existing name keeps the row count; a new name adds one row.
  EXPECT_EQ(UserRows().size(), before);
  ASSERT_EQ(store.SetUserProperty("GLOBAL", "Theme", "dark"), KRO_OK);
  EXPECT_EQ(UserRows().size(), before + 1);
  ASSERT_EQ(store.GetUserProperty("GLOBAL", "Language", &value), KRO_OK);
  EXPECT_EQ(value, "fr");
  // An existing property cannot be set to the empty text, nor a new one made
  // with an empty part.
  EXPECT_EQ(store.SetUserProperty("GLOBAL", "Language", ""), KRO_E_INVALID_ARG);
  ASSERT_EQ(store.GetUserProperty("GLOBAL", "Language", &value), KRO_OK);
  EXPECT_EQ(value, "fr");
  EXPECT_EQ(store.SetUserProperty("Nowhere", "", "v"), KRO_E_INVALID_ARG);
  EXPECT_EQ(store.GetUserProperty("GLOBAL", "Missing", &value), KRO_E_NO_VALUE);
  // A name is matched as it stands: "%" is no wildcard.
  EXPECT_EQ(store.GetUserProperty("GLOBAL", "%", &value), KRO_E_NO_VALUE);
  ASSERT_EQ(store.DelUserProperty("GLOBAL", "Theme", ""), KRO_OK);
  EXPECT_EQ(store.GetUserProperty("GLOBAL", "Theme", &value), KRO_E_NO_VALUE);
  // Empty section, name and value delete every row, the version rows included.
  ASSERT_EQ(store.DelUserProperty("", "", ""), KRO_OK);
  EXPECT_TRUE(UserRows().empty());
  EXPECT_EQ(store.Close(), KRO_OK);
  // Close returns OK and IsOpen still reports true afterwards.
  EXPECT_TRUE(store.IsOpen());
}

// Set and get find the item whose section and name are the texts given (ASCII
// case aside): LIKE characters in them never reach another row.
TEST_F(StoreTest, SetAndGetTouchOnlyTheNamedItem) {
  // Seeds names that the probes below would match as LIKE patterns: "A_B" matches AXB, "A\\B" with
  // a backslash escape matches A\B, "Plai_" matches Plain.
  System({{"Sec", "AXB", "x-value"}, {"Sec", "A\\B", "backslash"}, {"Sec", "Plain", "p"}});
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  const auto seeded = UserRows();
  std::string value;
  // The C++ "A\\\\B" is A\\B at run time; every probe misses because names are compared as text,
  // and nothing is inserted by a get.
  for (const char* name : {"A_B", "%", "A%", "_", "A\\\\B", "Plai_"}) {
    EXPECT_EQ(store.GetUserProperty("Sec", name, &value), KRO_E_NO_VALUE) << name;
  }
  EXPECT_EQ(store.GetUserProperty("S_c", "AXB", &value), KRO_E_NO_VALUE);
  EXPECT_EQ(UserRows(), seeded);

  // New items beside the ones their names would match as patterns.
  ASSERT_EQ(store.SetUserProperty("Sec", "A_B", "underscore"), KRO_OK);
  ASSERT_EQ(store.SetUserProperty("Sec", "%", "percent"), KRO_OK);
  // "S%" is a new section next to "Sec", not a pattern over it.
  ASSERT_EQ(store.SetUserProperty("S%", "AXB", "other section"), KRO_OK);
  EXPECT_EQ(UserRows(), Concat(seeded, {{"Sec", "A_B", "underscore"},
                                        {"Sec", "%", "percent"},
                                        {"S%", "AXB", "other section"}}));
  // Updates go to exactly that row; ASCII case is still ignored.
  ASSERT_EQ(store.SetUserProperty("Sec", "a_b", "underscore 2"), KRO_OK);
  ASSERT_EQ(store.SetUserProperty("SEC", "%", "percent 2"), KRO_OK);
  const std::pair<const char*, const char*> expected[] = {
      {"AXB", "x-value"}, {"A\\B", "backslash"}, {"A_B", "underscore 2"}, {"%", "percent 2"},
      {"Plain", "p"},
  };
  for (const auto& [name, wanted] : expected) {
    ASSERT_EQ(store.GetUserProperty("Sec", name, &value), KRO_OK) << name;
    EXPECT_EQ(value, wanted) << name;
  }
  ASSERT_EQ(store.GetUserProperty("S%", "AXB", &value), KRO_OK);
  EXPECT_EQ(value, "other section");
  // Only the three inserts added rows; the two updates added none.
  EXPECT_EQ(UserRows().size(), seeded.size() + 3);
}

TEST_F(StoreTest, DuplicateRowsAreAmbiguous) {
  System({{"GLOBAL", "Twice", "a"}});
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folders_.UserDb().c_str(), &db), SQLITE_OK);
  // A second row with the same section and name, written past the store with plain SQLite.
  kro_test::InsertRows(db, "Configuration", {{"GLOBAL", "Twice", "b"}});
  sqlite3_close(db);
  std::string value;
  EXPECT_EQ(store.GetUserProperty("GLOBAL", "Twice", &value), KRO_E_AMBIGUOUS);
  // Set refuses too rather than choosing one of the two rows.
  EXPECT_EQ(store.SetUserProperty("GLOBAL", "Twice", "c"), KRO_E_AMBIGUOUS);
}

// A writer killed right after its set returned loses nothing it committed.
TEST_F(StoreTest, KilledWriterLosesNoCommittedSetting) {
  System({{"GLOBAL", "Language", "de"}});
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child runs its own store so that killing it ends a real writer mid-life.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CkroPersistentManager store;
    // The byte is 1 only if the open and all 20 sets succeeded.
    char done = store.Open(&ReadWholeFileUtf8) == KRO_OK ? 1 : 0;
    for (int i = 0; done && i < 20; ++i) {
      done = store.SetUserProperty("Kill", "k" + std::to_string(i), std::to_string(i)) == KRO_OK;
    }
    (void)!write(ready[1], &done, 1);
    // The child waits here so that only SIGKILL ends it, with no destructor or close run and no
    // return into the test framework.
    for (;;) pause();
  }
  // The parent closes its write end so read returns 0 instead of blocking should the child die
  // before writing.
  close(ready[1]);
  char done = 0;
  ASSERT_EQ(read(ready[0], &done, 1), 1);
  close(ready[0]);
  // SIGKILL after the child reported its sets returned: whatever survives was committed by the
  // sets themselves.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Checked only after the child is reaped so a failure leaves no child behind.
  ASSERT_EQ(done, 1);
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  for (int i = 0; i < 20; ++i) {
    std::string value;
    ASSERT_EQ(store.GetUserProperty("Kill", "k" + std::to_string(i), &value), KRO_OK) << i;
    EXPECT_EQ(value, std::to_string(i));
  }
}

// The user database never grows past its size limit: the set that would take
// it there fails and changes nothing, so the next start finds every setting
// the earlier sets reported stored.
TEST_F(StoreTest, WritesStopAtTheSizeLimitAndEverySettingSurvivesARestart) {
  System({{"GLOBAL", "Language", "de"}});
  std::map<std::string, std::string> stored = {{"Language", "de"}};
  const std::string filler(1000, 'v');
  {
    CkroPersistentManager store;
    ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
    kroStatus status = KRO_OK;
    int i = 0;
    // Stops at the first set that does not return OK; i is then one past that set's index.
    for (; i < 1000 && status == KRO_OK; ++i) {
      const std::string name = "k" + std::to_string(i);
      status = store.SetUserProperty("GLOBAL", name, filler + name);
      if (status == KRO_OK) stored[name] = filler + name;
    }
    // Each value is about 1000 bytes, so the 51200-byte file fills after a few dozen sets.
    ASSERT_EQ(status, KRO_E_FAILED) << "no set refused after " << i;
    EXPECT_GT(stored.size(), 20u);
    EXPECT_LE(std::filesystem::file_size(folders_.UserDb()), 51200u);
    std::string value;
    // With the refused set at index 45, the loop leaves i at 46, so "k45" is the key checked
    // absent.
    EXPECT_EQ(store.GetUserProperty("GLOBAL", "k" + std::to_string(i - 1), &value), KRO_E_NO_VALUE);
    // An update too large for the room left keeps the old value.
    EXPECT_EQ(store.SetUserProperty("GLOBAL", "Language", std::string(20000, 'x')), KRO_E_FAILED);
    ASSERT_EQ(store.GetUserProperty("GLOBAL", "Language", &value), KRO_OK);
    EXPECT_EQ(value, "de");
    // Room freed by deletes is used again.
    for (const char* name : {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"}) {
      ASSERT_EQ(store.DelUserProperty("GLOBAL", name, ""), KRO_OK);
      stored.erase(name);
    }
    ASSERT_EQ(store.SetUserProperty("GLOBAL", "after", "delete"), KRO_OK);
    stored["after"] = "delete";
  }
  EXPECT_LE(std::filesystem::file_size(folders_.UserDb()), 51200u);
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  for (const auto& [name, wanted] : stored) {
    std::string value;
    ASSERT_EQ(store.GetUserProperty("GLOBAL", name, &value), KRO_OK) << name;
    EXPECT_EQ(value, wanted) << name;
  }
  // stored holds the default Language plus the user's sets; the three version rows come on top.
  EXPECT_EQ(UserRows().size(), stored.size() + 3);  // and the three version rows
}

// The database the build ships: a first start seeds it, the next keeps it.
TEST_F(StoreTest, ShippedSystemDatabaseKeepsSettingsAcrossStarts) {
  // The system database from the build, copied so the test never changes the shipped file.
  std::filesystem::copy_file(KRO_SYSTEM_DB, folders_.SystemDb(),
                             std::filesystem::copy_options::overwrite_existing);
  {
    CkroPersistentManager store;
    ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
    ASSERT_EQ(store.SetUserProperty("GLOBAL", "Chosen", "yes"), KRO_OK);
  }
  CkroPersistentManager store;
  ASSERT_EQ(store.Open(&ReadWholeFileUtf8), KRO_OK);
  std::string value;
  EXPECT_EQ(store.GetUserProperty("GLOBAL", "Chosen", &value), KRO_OK);
}

}  // namespace
