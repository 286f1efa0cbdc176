// The two settings databases on SQLite: opened by name from their specs, one
// statement list at a time under the manager's lock, rows collected as text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "configstore/db/database_record.h"
#include "configstore/db/exec_result.h"
#include "configstore/db/sql_text.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"

struct sqlite3;

namespace krodb {

// Creates DeltaTrustBase and Configuration when missing. KRO_E_FAILED when a
// statement fails (the second is not run after the first failed).
kroStatus CreateUserTables(sqlite3* connection);
// Empty name or path: KRO_E_INVALID_ARG; read-only with an access mode:
// KRO_E_ACCESS_DENIED.
kroStatus ValidateDatabaseSpecs(const std::vector<Krnl::RefPtr<DatabaseSpec>>& specs);
// Deletes a file above `maxSize` (with its journal files), opens the
// database and caps it at `maxSize`: a write that would take the file past
// it fails (KRO_E_FAILED from Execute) and changes nothing. A writable one's file is private to the user (created 0600, an
// existing one's group and other bits taken away; KRO_E_ACCESS_DENIED when
// that fails) and it gets the user tables. KRO_E_DECODE when the file cannot
// be created or SQLite cannot open it, and for a writable one whose file or
// journal files ("-journal", "-wal", "-shm") belong to another user (none is
// deleted then). A connection whose open or table
// creation failed is closed.
kroStatus OpenDatabase(const Krnl::RefPtr<DatabaseSpec>& spec, sqlite3** out);
// The statement texts joined with ";"; an empty list leaves `out` as it is.
kroStatus JoinStatements(const std::vector<SqlStatement>& statements, std::string* out);

class CkroDBManager {
 public:
  CkroDBManager();
  // Closes the connections: the manager lives until the process ends.
  virtual ~CkroDBManager();
  CkroDBManager(const CkroDBManager&) = delete;
  CkroDBManager& operator=(const CkroDBManager&) = delete;

  kroStatus OpenAll(const std::vector<Krnl::RefPtr<DatabaseSpec>>& specs);
  // Runs the statements in order on the named database and appends their rows
  // to `result`. A statement on "HXSYSTEM" first reads the system database
  // file through the store's hook (KRO_E_NO_CALLBACK without one,
  // KRO_E_FILE_UNUSABLE when the read fails).
  kroStatus Execute(const std::string& name, const std::vector<SqlStatement>& statements,
                    const Krnl::RefPtr<ExecResult>& result);
  kroStatus FindConnection(const std::string& name, sqlite3** out) const;
  bool IsOpen() const { return managerOpen_; }

 private:
  kroStatus RunStatement(sqlite3* connection, const SqlStatement& statement,
                         std::vector<Krnl::RefPtr<ConfigRow>>* rows);

  bool managerOpen_ = false;
  mutable EventMutex dbLock_;
  std::map<std::string, Krnl::RefPtr<DatabaseSpec>> specsByName_;
  std::map<std::string, sqlite3*> connectionsByName_;
};

}  // namespace krodb
