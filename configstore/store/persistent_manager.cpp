/*
 * Runs the settings store over two named databases, HXSYSTEM and the per-user HXUSER, through one
 * process-wide CkroPersistentManager. Open must succeed first. It checks the system file through
 * the hook, opens both databases, seeds an empty user database from DefUserConfiguration, and
 * deletes and reseeds the user database when its MAJOR, MINOR and SUBMINOR values differ from the
 * system's. Reads turn result rows into CkroConfigItem lists, and writes build a parameterised
 * statement and run it on HXUSER. The public calls take storeLock_, and the helpers they call take
 * it again on the same thread.
 */
#include "configstore/store/persistent_manager.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "configstore/db/store_file_hook.h"
#include "configstore/identity/identity_source.h"

namespace krodb {
namespace {

constexpr const char* kSystemDb = "HXSYSTEM";
constexpr const char* kUserDb = "HXUSER";
constexpr uint32_t kUserDbMaxSize = 51200;
// The version is compared in this order, using the rows in section HXSYSTEMDB of the system
// database and HXUSERDB of the user database.
constexpr const char* kVersionNames[] = {"MAJOR", "MINOR", "SUBMINOR"};

const char* DatabaseName(bool system) { return system ? kSystemDb : kUserDb; }

Krnl::RefPtr<DatabaseSpec> MakeSpec(const char* name, std::string path, int32_t access,
                                    int32_t writable, uint32_t maxSize) {
  return Krnl::MakeRef<DatabaseSpec>(DatabaseSpec{name, std::move(path), access, writable, maxSize});
}

}  // namespace

std::string UserDatabasePath(const std::string& profileFolder) {
  // For example, a profile folder of "/home/u" gives "/home/u/.korvalis/hxuser.db".
  return profileFolder + "/" + ".korvalis" + "/" + "hxuser.db";
}

CkroPersistentManager::CkroPersistentManager() : dbManager_(Krnl::MakeRef<CkroDBManager>()) {
  // Nested guards take storeLock_ again on the thread that already holds it, such as Open calling
  // SeedUserDefaults, which calls CountRows. The lock must therefore allow re-entry.
  EventMutexInit(&storeLock_, 1);
}

CkroPersistentManager::~CkroPersistentManager() {
  dbManager_.Release();
  EventMutexDestroy(&storeLock_);
}

kroStatus CkroPersistentManager::Open(FileReadHook hook) {
  EventMutexGuard lock(&storeLock_);
  // A second Open after a successful one does nothing and returns KRO_OK, without checking the new
  // hook.
  if (storeOpen_) return KRO_OK;
  if (hook == nullptr) return KRO_E_INVALID_ARG;
  const UserIdentity identity = CurrentUserIdentity();
  // The user database lives under the profile folder, so an identity without one cannot open the
  // store.
  if (identity.profileFolder.empty()) return KRO_E_BAD_LENGTH;
  const std::vector<Krnl::RefPtr<DatabaseSpec>> specs = {
      MakeSpec(kSystemDb, kSystemDatabaseFile, 0, 0, 0),
      MakeSpec(kUserDb, UserDatabasePath(identity.profileFolder), 2, 1, kUserDbMaxSize)};
  if (!dbManager_) return KRO_E_NOT_INITIALISED;
  std::vector<char> scratch;
  // The hook must read the system file before anything is opened. It is only stored for later
  // statements once that first read succeeds.
  kroStatus status = hook(kSystemDatabaseFile, &scratch);
  if (status != KRO_OK) return status;
  SetStoreFileHook(hook);
  status = dbManager_->OpenAll(specs);
  if (status != KRO_OK) return status;
  // The file is read again after OpenAll, so the store counts as open only if the file is still
  // readable once both databases are open.
  status = hook(kSystemDatabaseFile, &scratch);
  if (status != KRO_OK) return status;
  // storeOpen_ is set before seeding because Query and CountRows refuse to run while it is false.
  // It is cleared again if seeding or the version check fails.
  storeOpen_ = true;
  status = SeedUserDefaults();
  bool equal = false;
  if (status == KRO_OK) status = CompareVersions(&equal);
  if (status == KRO_OK && !equal) status = ResetUserDatabase();
  if (status != KRO_OK) storeOpen_ = false;
  return status;
}

// Close only waits for the lock and returns KRO_OK; storeOpen_ and the databases are left as they
// are.
kroStatus CkroPersistentManager::Close() {
  EventMutexGuard lock(&storeLock_);
  return KRO_OK;
}

kroStatus CkroPersistentManager::Run(bool system, const SqlStatement& statement,
                                     const Krnl::RefPtr<ExecResult>& result) {
  // Run takes no lock and does not check storeOpen_, so only callers that have already done both
  // may call it.
  return dbManager_->Execute(DatabaseName(system), {statement}, result);
}

kroStatus CkroPersistentManager::Query(bool system, const std::string& table,
                                       const std::string& section, const std::string& name,
                                       const std::string& value, ConfigItemList* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  EventMutexGuard lock(&storeLock_);
  if (!storeOpen_) return KRO_E_UNAVAILABLE;
  SqlStatement statement;
  kroStatus status = BuildSelectSql(table, section, name, value, &statement);
  if (status != KRO_OK) return status;
  try {
    auto result = Krnl::MakeRef<ExecResult>();
    status = Run(system, statement, result);
    if (status != KRO_OK) return status;
    // A select that finds nothing is KRO_E_NO_VALUE, not an empty list with KRO_OK.
    if (result->rows.empty()) return KRO_E_NO_VALUE;
    for (const auto& row : result->rows) {
      // The 0 is replaced when the row has an ID column; otherwise the item keeps ID 0.
      auto item = Krnl::MakeRef<CkroConfigItem>(0);
      status = item->FromRow(*row);
      if (status != KRO_OK) return status;
      out->push_back(std::move(item));
    }
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
  return KRO_OK;
}

kroStatus CkroPersistentManager::QueryConfiguration(bool system, const std::string& section,
                                                    const std::string& name,
                                                    const std::string& value,
                                                    ConfigItemList* out) {
  return Query(system, "Configuration", section, name, value, out);
}

kroStatus CkroPersistentManager::CountRows(bool system, int32_t* count) {
  if (count == nullptr) return KRO_E_INVALID_ARG;
  EventMutexGuard lock(&storeLock_);
  if (!storeOpen_) return KRO_E_UNAVAILABLE;
  try {
    auto result = Krnl::MakeRef<ExecResult>();
    const kroStatus status = Run(system, PlainSql(kCountRowsSql), result);
    if (status != KRO_OK) return status;
    // count(ID) always returns one row, so the count is taken from the first column of the first
    // row.
    if (result->rows.empty() || result->rows[0]->columns.empty()) return KRO_E_NO_VALUE;
    *count = std::atoi(result->rows[0]->columns[0]->columnValue.c_str());
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
  return KRO_OK;
}

kroStatus CkroPersistentManager::GetSingleValue(bool system, const std::string& table,
                                                const std::string& section,
                                                const std::string& name, std::string* value) {
  if (value == nullptr) return KRO_E_INVALID_ARG;
  ConfigItemList items;
  // *value is also the match text for the value column. Callers pass it empty so that any value
  // matches.
  const kroStatus status = Query(system, table, section, name, *value, &items);
  if (status != KRO_OK) return status;
  // Zero or several matches are KRO_E_BAD_LENGTH; the value is taken only when exactly one row
  // matched.
  if (items.size() != 1) return KRO_E_BAD_LENGTH;
  *value = items[0]->Value;
  return KRO_OK;
}

kroStatus CkroPersistentManager::GetSingleValueText(bool system, const char* table,
                                                    const char* section, const char* name,
                                                    std::string* value) {
  if (table == nullptr || section == nullptr || name == nullptr) return KRO_E_INVALID_ARG;
  return GetSingleValue(system, table, section, name, value);
}

kroStatus CkroPersistentManager::CompareVersions(bool* equal) {
  if (equal == nullptr) return KRO_E_INVALID_ARG;
  std::string systemValues[3];
  std::string userValues[3];
  // A missing system version row fails the check, while a missing user row is allowed below and
  // leaves that text empty.
  for (int i = 0; i < 3; ++i) {
    const kroStatus s = GetSingleValueText(true, "Configuration", "HXSYSTEMDB",
                                           kVersionNames[i], &systemValues[i]);
    if (s != KRO_OK) return s;
  }
  for (int i = 0; i < 3; ++i) {
    const kroStatus s = GetSingleValueText(false, "Configuration", "HXUSERDB",
                                           kVersionNames[i], &userValues[i]);
    if (s != KRO_OK && s != KRO_E_NO_VALUE) return s;
  }
  *equal = true;
  // The user version must equal the system version in all three parts. For example, system 1/2/0
  // against a user database with no version rows compares "1" with "", so equal is false and Open
  // resets the user database.
  for (int i = 0; i < 3; ++i) *equal = *equal && systemValues[i] == userValues[i];
  return KRO_OK;
}

kroStatus CkroPersistentManager::SetUserValue(const std::string& section, const std::string& name,
                                              const std::string& value) {
  EventMutexGuard lock(&storeLock_);
  ConfigItemList items;
  // The empty value text matches any value, and an empty section or name matches any as well.
  // SetUserValue("", "N", "V") therefore looks at every row named N in any section.
  kroStatus status = QueryConfiguration(false, section, name, "", &items);
  if (status != KRO_OK && status != KRO_E_NO_VALUE) return status;
  SqlStatement statement;
  // Several matching rows are refused rather than updated, because an update changes only one row
  // by ID.
  if (items.size() > 1) return KRO_E_AMBIGUOUS;
  if (items.size() == 1) {
    // An update with an empty value would keep the old one and report success.
    if (value.empty()) return KRO_E_INVALID_ARG;
    status = BuildUpdateSql(items[0]->ID, section, name, value, &statement);
  } else {
    // A new row needs all three texts, because an empty section or name would later match every
    // row as a search text.
    if (section.empty() || name.empty() || value.empty()) return KRO_E_INVALID_ARG;
    status = BuildInsertSql(section, name, value, &statement);
  }
  if (status != KRO_OK) return status;
  // The write goes to HXUSER only, and the rows it returns are dropped.
  return Run(false, statement, Krnl::MakeRef<ExecResult>());
}

kroStatus CkroPersistentManager::DeleteUserRows(const std::string& section,
                                                const std::string& name,
                                                const std::string& value) {
  EventMutexGuard lock(&storeLock_);
  if (!storeOpen_) return KRO_E_UNAVAILABLE;
  SqlStatement statement;
  const kroStatus status = BuildDeleteSql(section, name, value, &statement);
  if (status != KRO_OK) return status;
  return Run(false, statement, Krnl::MakeRef<ExecResult>());
}

kroStatus CkroPersistentManager::SeedUserDefaults() {
  EventMutexGuard lock(&storeLock_);
  int32_t count = 0;
  kroStatus status = CountRows(false, &count);
  if (status != KRO_OK) return status;  // an unknown count is not "already seeded"
  if (count != 0) return KRO_OK;
  ConfigItemList defaults;
  // The defaults come from the system database's DefUserConfiguration table with every column
  // matching. An empty defaults table is KRO_E_NO_VALUE and fails seeding.
  status = Query(true, "DefUserConfiguration", "", "", "", &defaults);
  if (status != KRO_OK) return status;
  for (const auto& item : defaults) {
    if (!item) return KRO_E_NOT_INITIALISED;
    // SetUserValue searches before it writes, so a default that repeats an earlier section and
    // name updates that row instead of adding a second one.
    status = SetUserValue(item->Section, item->Name, item->Value);
    if (status != KRO_OK) return status;
  }
  return KRO_OK;
}

kroStatus CkroPersistentManager::ResetUserDatabase() {
  EventMutexGuard lock(&storeLock_);
  // Three empty texts become "%" patterns and delete every user row. The row count is then 0, so
  // SeedUserDefaults copies the defaults again.
  const kroStatus status = DeleteUserRows("", "", "");
  if (status != KRO_OK) return status;
  return SeedUserDefaults();
}

kroStatus CkroPersistentManager::GetOne(bool system, const std::string& section,
                                        const std::string& name, std::string* value) {
  if (value == nullptr) return KRO_E_INVALID_ARG;
  EventMutexGuard lock(&storeLock_);
  ConfigItemList items;
  // Section and name are escaped and matched literally, so '_' or '%' in them is not a wildcard
  // here.
  const kroStatus status = QueryConfiguration(system, section, name, "", &items);
  if (status != KRO_OK) return status;
  if (items.size() > 1) return KRO_E_AMBIGUOUS;
  if (items.empty()) return KRO_E_NO_VALUE;
  *value = items[0]->Value;
  return KRO_OK;
}

kroStatus CkroPersistentManager::SetUserProperty(const std::string& section,
                                                 const std::string& name,
                                                 const std::string& value) {
  EventMutexGuard lock(&storeLock_);
  // SetUserValue checks neither the lock nor storeOpen_ itself, so the public setter checks both
  // here.
  if (!storeOpen_) return KRO_E_UNAVAILABLE;
  return SetUserValue(section, name, value);
}

kroStatus CkroPersistentManager::DelUserProperty(const std::string& section,
                                                 const std::string& name,
                                                 const std::string& value) {
  // DeleteUserRows takes the lock and checks storeOpen_ itself. The texts are delete patterns, so
  // "%" or "_" from Java act as wildcards.
  return DeleteUserRows(section, name, value);
}

kroStatus CkroPersistentManager::GetUserProperty(const std::string& section,
                                                 const std::string& name, std::string* value) {
  return GetOne(false, section, name, value);
}

kroStatus CkroPersistentManager::GetSystemProperty(const std::string& section,
                                                   const std::string& name, std::string* value) {
  return GetOne(true, section, name, value);
}

CkroPersistentManager* GetPersistentManager() {
  // A function-local static is built once, on the first call, and C++ makes that construction
  // thread-safe.
  static const std::unique_ptr<CkroPersistentManager> instance =
      std::make_unique<CkroPersistentManager>();
  return instance.get();
}

kroStatus OpenConfigStore(FileReadHook hook) {
  // The null check is repeated here because Open returns KRO_OK for a null hook once the store is
  // already open.
  if (hook == nullptr) return KRO_E_INVALID_ARG;
  return GetPersistentManager()->Open(hook);
}

kroStatus CloseConfigStore() { return GetPersistentManager()->Close(); }

kroStatus SetUserProperty(const std::string& section, const std::string& name,
                          const std::string& value) {
  return GetPersistentManager()->SetUserProperty(section, name, value);
}

kroStatus DelUserProperty(const std::string& section, const std::string& name,
                          const std::string& value) {
  return GetPersistentManager()->DelUserProperty(section, name, value);
}

kroStatus GetUserProperty(const std::string& section, const std::string& name,
                          std::string* value) {
  return GetPersistentManager()->GetUserProperty(section, name, value);
}

kroStatus GetSystemProperty(const std::string& section, const std::string& name,
                            std::string* value) {
  return GetPersistentManager()->GetSystemProperty(section, name, value);
}

}  // namespace krodb
