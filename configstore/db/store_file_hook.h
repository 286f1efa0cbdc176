// The file hook of the settings store: set when the store opens, read before
// every statement on the system database to check that its file is still
// readable.
#pragma once

#include "platform/files/file_handle.h"

namespace krodb {

FileReadHook GetStoreFileHook();
void SetStoreFileHook(FileReadHook hook);

// The system database file, relative to the program directory.
inline constexpr const char* kSystemDatabaseFile = "Data/hxsystem.db";

}  // namespace krodb
