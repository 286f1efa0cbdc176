// Description of one settings database: its name, file and how it is opened.
#pragma once

#include <cstdint>
#include <string>

namespace krodb {

struct DatabaseSpec {
  std::string dbName;
  std::string dbPath;    // UTF-8 path of the database file
  int32_t accessMode;    // must be 0 when `writable` is 0
  int32_t writable;      // 1: read/write, the file and the user tables are created
  uint32_t maxSize;      // writes that would pass it fail, a larger file is deleted
                         // before it is opened; 0: no limit
};

}  // namespace krodb
