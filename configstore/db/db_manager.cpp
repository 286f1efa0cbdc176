/*
 * Opens the settings databases described by DatabaseSpec records and runs statement lists against
 * them through SQLite. OpenAll validates every spec first. It then calls OpenDatabase once per
 * spec, which checks file ownership, deletes an oversized file, makes a writable file private,
 * opens it, caps its page count and creates the user tables; each connection is stored under its
 * spec's name. Execute joins the statements into the result's text, looks up the connection and
 * runs each statement, collecting rows as text through CollectRowCallback. OpenAll and Execute
 * both hold dbLock_, and Execute answers KRO_E_UNAVAILABLE until an OpenAll has succeeded.
 */
#include "configstore/db/db_manager.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>

#include "configstore/db/store_file_hook.h"
#include "platform/files/file_handle.h"
#include "platform/files/path_ops.h"
#include "platform/files/thread_error_code.h"
#include "platform/text/string_compare.h"

namespace krodb {
namespace {

constexpr const char* kCreateDeltaTrustBase =
    "CREATE TABLE IF NOT EXISTS DeltaTrustBase (ID INTEGER PRIMARY KEY ASC,Name TEXT NOT "
    "NULL,Description TEXT,Content BLOB NOT NULL,TrustStatus INTEGER NOT NULL DEFAULT 0)";
constexpr const char* kCreateConfiguration =
    "CREATE TABLE IF NOT EXISTS Configuration (ID INTEGER PRIMARY KEY ASC,Section TEXT NOT "
    "NULL DEFAULT \"GLOBAL\",Name TEXT NOT NULL,Value TEXT NOT NULL )";

// The error message sqlite3_exec allocates is freed unread, and any SQLite failure becomes
// KRO_E_FAILED.
kroStatus ExecPlain(sqlite3* connection, const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(connection, sql, nullptr, nullptr, &error);
  sqlite3_free(error);
  return rc == SQLITE_OK ? KRO_OK : KRO_E_FAILED;
}

// SQLite names its side files by appending these to the database path, e.g. settings.db-wal.
constexpr const char* kSideFileSuffixes[] = {"-journal", "-wal", "-shm"};

// A deleted database must not leave a journal that SQLite would replay into
// the new, empty file.
kroStatus DeleteDatabaseFile(const std::string& path) {
  const kroStatus status = DeletePathLocked(path.c_str());
  if (status != KRO_OK) return status;
  for (const char* suffix : kSideFileSuffixes) {
    const std::string side = path + suffix;
    struct stat info;
    // lstat looks at the entry itself, so a side file that is a dangling link still counts as
    // present and is deleted, while a missing one is skipped. The first failing deletion stops the
    // loop and is returned, so later side files may remain.
    if (::lstat(side.c_str(), &info) != 0) continue;  // no such journal
    const kroStatus s = DeletePathLocked(side.c_str());
    if (s != KRO_OK) return s;
  }
  return KRO_OK;
}

// A writable database holds the user's settings and encrypted items: its
// file is created 0600 whatever the umask, and an existing one that others
// may read is tightened. SQLite gives its journals the database's mode.
kroStatus MakePrivateFile(const std::string& path) {
  // O_CREAT makes an empty file when none exists, and SQLite then treats it as a new database; the
  // descriptor is kept only long enough for CheckOwnFile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    RecordErrno(errno);
    return KRO_E_DECODE;
  }
  const kroStatus owned = CheckOwnFile(fd);
  ::close(fd);
  // An open failure (its errno recorded) and a file belonging to someone else both report
  // KRO_E_DECODE, the same status as an unusable database.
  if (owned != KRO_OK) return KRO_E_DECODE;
  return RestrictToOwner(path.c_str());
}

// The user's database and the journals SQLite would replay into it must be
// the user's own: another user who could once write to the folder may have
// planted them to inject settings. Such files are refused as an unusable
// database and left where they are. Entries are examined themselves, so a
// planted symbolic link counts as its owner's.
kroStatus CheckOwnDatabaseFiles(const std::string& path) {
  // The database entry is checked first, and the first entry that fails stops the check.
  if (CheckOwnEntry(path.c_str()) != KRO_OK) return KRO_E_DECODE;
  for (const char* suffix : kSideFileSuffixes) {
    if (CheckOwnEntry((path + suffix).c_str()) != KRO_OK) return KRO_E_DECODE;
  }
  return KRO_OK;
}

// Caps the file at `maxSize` bytes: a write that would need more pages fails
// with SQLITE_FULL and is rolled back, so a database this program writes
// never grows past the size at which it would be deleted at the next open.
// The file is at most `maxSize` bytes here, so the cap is never below its
// current page count.
kroStatus LimitDatabaseSize(sqlite3* connection, uint32_t maxSize) {
  sqlite3_stmt* stmt = nullptr;
  int64_t pageSize = 0;
  if (sqlite3_prepare_v2(connection, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    pageSize = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  if (pageSize <= 0) return KRO_E_FAILED;
  // Integer division rounds down, so the cap never exceeds maxSize. For example, maxSize 1000000
  // with 4096-byte pages gives 244 pages (999424 bytes), and a maxSize below one page still allows
  // 1 page.
  const int64_t pages = std::max<int64_t>(1, maxSize / pageSize);
  return ExecPlain(connection, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str());
}

kroStatus Bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
  int index = 1;
  for (const SqlValue& p : params) {
    // Parameters bind by position, starting at 1, in list order; SQLITE_TRANSIENT makes SQLite
    // copy the text, so the caller's string need not outlive the statement.
    const int rc = p.isInteger
                       ? sqlite3_bind_int64(stmt, index, p.integer)
                       : sqlite3_bind_text(stmt, index, p.text.data(),
                                           static_cast<int>(p.text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) return KRO_E_FAILED;
    ++index;
  }
  return KRO_OK;
}

}  // namespace

kroStatus CreateUserTables(sqlite3* connection) {
  if (connection == nullptr) return KRO_E_INVALID_ARG;
  kroStatus status = ExecPlain(connection, kCreateDeltaTrustBase);
  if (status != KRO_OK) return status;
  return ExecPlain(connection, kCreateConfiguration);
}

kroStatus ValidateDatabaseSpecs(const std::vector<Krnl::RefPtr<DatabaseSpec>>& specs) {
  for (const auto& spec : specs) {
    // A null spec, or one with an empty name or path, fails the whole list before any database is
    // opened.
    if (!spec || spec->dbName.empty() || spec->dbPath.empty()) return KRO_E_INVALID_ARG;
    if (spec->writable == 0 && spec->accessMode != 0) return KRO_E_ACCESS_DENIED;
  }
  return KRO_OK;
}

kroStatus OpenDatabase(const Krnl::RefPtr<DatabaseSpec>& spec, sqlite3** out) {
  if (!spec || out == nullptr) return KRO_E_INVALID_ARG;
  *out = nullptr;
  // Ownership is checked before any deletion, so a planted oversized file is refused rather than
  // removed.
  if (spec->writable == 1) {
    const kroStatus owned = CheckOwnDatabaseFiles(spec->dbPath);
    if (owned != KRO_OK) return owned;
  }
  if (spec->maxSize != 0) {
    uint32_t size = 0;
    const kroStatus sized = GetFileSizeUtf8(spec->dbPath.c_str(), &size);
    // A successful size query deletes a file larger than maxSize, so a fresh one is created below.
    // KRO_E_NO_VALUE from the query lets the open go on, and any other status ends it.
    if (sized == KRO_OK) {
      if (size > spec->maxSize) {
        const kroStatus deleted = DeleteDatabaseFile(spec->dbPath);
        if (deleted != KRO_OK) return deleted;
      }
    } else if (sized != KRO_E_NO_VALUE) {
      return sized;
    }
  }
  // This runs after the size check, so a deleted file is recreated private before SQLite opens it.
  if (spec->writable == 1) {
    const kroStatus made = MakePrivateFile(spec->dbPath);
    if (made != KRO_OK) return made;
  }
  const int flags = spec->writable == 1 ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                                        : SQLITE_OPEN_READONLY;
  sqlite3* connection = nullptr;
  const int rc = sqlite3_open_v2(spec->dbPath.c_str(), &connection, flags, nullptr);
  if (rc != SQLITE_OK || connection == nullptr) {
    // sqlite3_close_v2 accepts a null connection, and after a failed open it frees whatever handle
    // SQLite returned.
    sqlite3_close_v2(connection);
    return KRO_E_DECODE;
  }
  // The cap is set on every open, read-only ones included, because max_page_count lasts only as
  // long as the connection.
  if (spec->maxSize != 0) {
    const kroStatus limited = LimitDatabaseSize(connection, spec->maxSize);
    if (limited != KRO_OK) {
      sqlite3_close_v2(connection);
      return limited;
    }
  }
  if (spec->writable == 1) {
    const kroStatus created = CreateUserTables(connection);
    if (created != KRO_OK) {
      sqlite3_close_v2(connection);
      return created;
    }
  }
  *out = connection;
  return KRO_OK;
}

kroStatus JoinStatements(const std::vector<SqlStatement>& statements, std::string* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  // An empty text anywhere clears `out` and fails with KRO_E_BAD_LENGTH; texts "A" and "B" give
  // "A;B".
  if (statements.empty()) return KRO_OK;
  out->clear();
  for (size_t i = 0; i < statements.size(); ++i) {
    if (statements[i].text.empty()) {
      out->clear();
      return KRO_E_BAD_LENGTH;
    }
    if (i != 0) *out += ";";
    *out += statements[i].text;
  }
  return KRO_OK;
}

CkroDBManager::CkroDBManager() { EventMutexInit(&dbLock_, 1); }

CkroDBManager::~CkroDBManager() {
  // Every stored connection is closed, including those an OpenAll stored before failing.
  for (auto& [name, connection] : connectionsByName_) sqlite3_close_v2(connection);
  connectionsByName_.clear();
  specsByName_.clear();
  EventMutexDestroy(&dbLock_);
}

kroStatus CkroDBManager::OpenAll(const std::vector<Krnl::RefPtr<DatabaseSpec>>& specs) {
  EventMutexGuard lock(&dbLock_);
  kroStatus status = ValidateDatabaseSpecs(specs);
  if (status != KRO_OK) return status;
  for (const auto& spec : specs) {
    sqlite3* connection = nullptr;
    status = OpenDatabase(spec, &connection);
    // A failing spec stops the loop: connections opened for earlier specs stay stored, but
    // managerOpen_ is not set.
    if (status != KRO_OK) return status;
    auto [it, inserted] = connectionsByName_.emplace(spec->dbName, connection);
    if (!inserted) {  // a second open of one name replaces the first
      sqlite3_close_v2(it->second);
      it->second = connection;
    }
    specsByName_[spec->dbName] = spec;
  }
  managerOpen_ = true;
  return KRO_OK;
}

kroStatus CkroDBManager::FindConnection(const std::string& name, sqlite3** out) const {
  if (name.empty() || out == nullptr) return KRO_E_INVALID_ARG;
  EventMutexGuard lock(&dbLock_);
  const auto it = connectionsByName_.find(name);
  if (it == connectionsByName_.end()) return KRO_E_NO_VALUE;
  if (it->second == nullptr) return KRO_E_NOT_INITIALISED;
  *out = it->second;
  return KRO_OK;
}

kroStatus CkroDBManager::RunStatement(sqlite3* connection, const SqlStatement& statement,
                                      std::vector<Krnl::RefPtr<ConfigRow>>* rows) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The byte length is passed so SQLite need not scan for a terminator, and a failed prepare
  // finalizes a possibly null statement, which SQLite accepts.
  if (sqlite3_prepare_v2(connection, statement.text.c_str(),
                         static_cast<int>(statement.text.size()), &stmt, &tail) != SQLITE_OK ||
      stmt == nullptr) {
    sqlite3_finalize(stmt);
    return KRO_E_FAILED;
  }
  kroStatus status = Bind(stmt, statement.params);
  // A binding failure skips stepping altogether. Each returned row becomes one ConfigRow, and a
  // callback failure ends the loop with KRO_E_FAILED.
  while (status == KRO_OK) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      status = KRO_E_FAILED;
      break;
    }
    const int count = sqlite3_column_count(stmt);
    std::vector<const char*> values(static_cast<size_t>(count));
    std::vector<const char*> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      // Column text pointers stay valid only until the next step, so CollectRowCallback has to
      // copy them into the row before the loop continues.
      values[i] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      names[i] = sqlite3_column_name(stmt, i);
    }
    if (CollectRowCallback(rows, count, values.data(), names.data()) != 0) status = KRO_E_FAILED;
  }
  sqlite3_finalize(stmt);
  return status;
}

kroStatus CkroDBManager::Execute(const std::string& name,
                                 const std::vector<SqlStatement>& statements,
                                 const Krnl::RefPtr<ExecResult>& result) {
  EventMutexGuard lock(&dbLock_);
  if (!managerOpen_) return KRO_E_UNAVAILABLE;
  if (statements.empty() || !result) return KRO_E_INVALID_ARG;
  std::vector<Krnl::RefPtr<ConfigRow>> rows;
  std::string joined;
  kroStatus status = JoinStatements(statements, &joined);
  if (status != KRO_OK) return status;
  // statementCount and sqlText are filled in before the lookup, so they are set even when the name
  // is unknown or a statement fails later.
  result->statementCount = static_cast<int32_t>(statements.size());
  result->sqlText = joined;
  sqlite3* connection = nullptr;
  status = FindConnection(name, &connection);
  if (status != KRO_OK) return status;
  if (CompareStringToC(name, "HXSYSTEM", true) == 0) {
    const FileReadHook hook = GetStoreFileHook();
    if (hook == nullptr) return KRO_E_NO_CALLBACK;
    std::vector<char> scratch;
    // The bytes read into `scratch` are discarded; only the read's success matters.
    if (hook(kSystemDatabaseFile, &scratch) != KRO_OK) return KRO_E_FILE_UNUSABLE;
  }
  for (const SqlStatement& statement : statements) {
    // Rows gather in a local list and reach `result` only after every statement has succeeded; a
    // failure discards all of them.
    status = RunStatement(connection, statement, &rows);
    if (status != KRO_OK) return status;
  }
  for (auto& row : rows) result->rows.push_back(std::move(row));
  return KRO_OK;
}

}  // namespace krodb
