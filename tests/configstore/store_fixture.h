// Temporary program and profile folders with real SQLite files for the
// settings store tests.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "configstore/identity/identity_source.h"

namespace kro_test {

using Row = std::tuple<std::string, std::string, std::string>;  // section, name, value

// TestIdentity takes no context, so it reads the profile folder from this static string, which
// StoreFolders sets.
inline std::string& ProfileFolder() {
  static std::string folder;
  return folder;
}

// Fills in the fixed test user; the profile folder is whatever StoreFolders last set, and empty
// before that.
inline void TestIdentity(krodb::UserIdentity* out) {
  out->name = "tester";
  out->sidText = "S-1-22-1-4242";
  out->profileFolder = ProfileFolder();
}

// A program folder (the current directory while it lives) holding "Data",
// and a profile folder with ".korvalis", both removed afterwards.
class StoreFolders {
 public:
  StoreFolders() {
    // mkdtemp replaces the Xs in the buffer and returns it, and root_ copies the path at once.
    char pattern[] = "/tmp/kro-store-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "program" / "Data");
    std::filesystem::create_directories(root_ / "home" / ".korvalis");
    // The old directory is saved before switching, so the destructor can return to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "program");
    // Set before the source is installed, so the first identity query already sees the temporary
    // home.
    ProfileFolder() = (root_ / "home").string();
    krodb::SetUserIdentitySource(&TestIdentity);
  }
  ~StoreFolders() {
    // Steps run in reverse: the identity source is cleared and the working directory restored
    // before the tree is removed.
    krodb::SetUserIdentitySource(nullptr);
    std::filesystem::current_path(previous_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string SystemDb() const { return (root_ / "program" / "Data" / "hxsystem.db").string(); }
  std::string UserDb() const { return (root_ / "home" / ".korvalis" / "hxuser.db").string(); }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

// On failure SQLite's message is freed and rethrown with the statement, so a broken setup stops
// the test.
inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message + " in " + sql);
  }
}

inline void InsertRows(sqlite3* db, const std::string& table, const std::vector<Row>& rows) {
  for (const auto& [s, n, v] : rows) {
    sqlite3_stmt* stmt = nullptr;
    // Values are bound rather than spliced into the text, so quotes in rows are stored as given;
    // only the table name is spliced.
    const std::string sql = "insert into " + table + " (Section,Name,Value) values (?,?,?)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, s.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, v.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
  }
}

// A system database with the given Configuration and DefUserConfiguration rows.
inline void MakeSystemDb(const std::string& path, const std::vector<Row>& configuration,
                         const std::vector<Row>& defaults) {
  // Removing first gives each call an empty file; otherwise sqlite3_open would reuse an existing
  // one and CREATE TABLE would fail.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  for (const char* table : {"Configuration", "DefUserConfiguration"}) {
    // Both tables share one schema, with Section defaulting to GLOBAL when an insert omits it.
    Exec(db, std::string("CREATE TABLE ") + table +
                 " (ID INTEGER PRIMARY KEY ASC,Section TEXT NOT NULL DEFAULT \"GLOBAL\","
                 "Name TEXT NOT NULL,Value TEXT NOT NULL )");
  }
  InsertRows(db, "Configuration", configuration);
  InsertRows(db, "DefUserConfiguration", defaults);
  sqlite3_close(db);
}

inline std::vector<Row> Versions(const std::string& section, const std::string& major,
                                 const std::string& minor, const std::string& subminor) {
  // For example, Versions("S","1","2","3") yields (S,MAJOR,1), (S,MINOR,2), (S,SUBMINOR,3) in that
  // order.
  return {{section, "MAJOR", major}, {section, "MINOR", minor}, {section, "SUBMINOR", subminor}};
}

// The rows of a user or system table, read with SQLite directly.
inline std::vector<Row> ReadRows(const std::string& path, const std::string& table) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  // Read-only, so a check never creates a missing file; an unopenable file yields no rows, and the
  // handle open may return is still closed.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  // Rows come back in ID order so tests can compare them as an ordered list.
  const std::string sql = "select Section,Name,Value from " + table + " order by ID";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        // A NULL column reads as an empty string.
        return std::string(t != nullptr ? reinterpret_cast<const char*>(t) : "");
      };
      rows.emplace_back(text(0), text(1), text(2));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

}  // namespace kro_test
