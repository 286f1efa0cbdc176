// The settings store: the read-only system database "HXSYSTEM" shipped with
// the program and the user's database "HXUSER" in ".korvalis", seeded from the
// system's defaults and reset to them when the two version rows differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "configstore/db/db_manager.h"
#include "configstore/store/config_item.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/event_mutex.h"
#include "platform/files/file_handle.h"

namespace krodb {

using ConfigItemList = std::vector<Krnl::RefPtr<CkroConfigItem>>;

class CkroPersistentManager {
 public:
  CkroPersistentManager();
  virtual ~CkroPersistentManager();
  CkroPersistentManager(const CkroPersistentManager&) = delete;
  CkroPersistentManager& operator=(const CkroPersistentManager&) = delete;

  // Opens both databases (once), seeds an empty user database and resets it
  // when the versions differ. A failure after the databases opened leaves
  // the store closed.
  kroStatus Open(FileReadHook hook);
  // Waits for a running operation; the store and its connections stay open.
  kroStatus Close();

  // Entry points, each under the store lock.
  kroStatus SetUserProperty(const std::string& section, const std::string& name,
                            const std::string& value);
  kroStatus DelUserProperty(const std::string& section, const std::string& name,
                            const std::string& value);
  kroStatus GetUserProperty(const std::string& section, const std::string& name,
                            std::string* value);
  kroStatus GetSystemProperty(const std::string& section, const std::string& name,
                              std::string* value);

  kroStatus Query(bool system, const std::string& table, const std::string& section,
                  const std::string& name, const std::string& value, ConfigItemList* out);
  kroStatus QueryConfiguration(bool system, const std::string& section, const std::string& name,
                               const std::string& value, ConfigItemList* out);
  // The number of rows of Configuration in `*count`.
  kroStatus CountRows(bool system, int32_t* count);
  kroStatus GetSingleValue(bool system, const std::string& table, const std::string& section,
                           const std::string& name, std::string* value);
  kroStatus GetSingleValueText(bool system, const char* table, const char* section,
                               const char* name, std::string* value);
  kroStatus CompareVersions(bool* equal);
  kroStatus SetUserValue(const std::string& section, const std::string& name,
                         const std::string& value);
  kroStatus DeleteUserRows(const std::string& section, const std::string& name,
                           const std::string& value);
  kroStatus SeedUserDefaults();
  kroStatus ResetUserDatabase();

  bool IsOpen() const { return storeOpen_; }

 private:
  kroStatus GetOne(bool system, const std::string& section, const std::string& name,
                   std::string* value);
  kroStatus Run(bool system, const SqlStatement& statement, const Krnl::RefPtr<ExecResult>& result);

  bool storeOpen_ = false;
  EventMutex storeLock_;
  Krnl::RefPtr<CkroDBManager> dbManager_;
};

// The process-wide store, created on first use and deleted at exit.
CkroPersistentManager* GetPersistentManager();

// Store entry points on the process-wide store.
kroStatus OpenConfigStore(FileReadHook hook);
kroStatus CloseConfigStore();
kroStatus SetUserProperty(const std::string& section, const std::string& name,
                          const std::string& value);
kroStatus DelUserProperty(const std::string& section, const std::string& name,
                          const std::string& value);
kroStatus GetUserProperty(const std::string& section, const std::string& name, std::string* value);
kroStatus GetSystemProperty(const std::string& section, const std::string& name,
                            std::string* value);

// The user database below a profile folder.
std::string UserDatabasePath(const std::string& profileFolder);

}  // namespace krodb
