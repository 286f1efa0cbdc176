// Rows that a statement list gives back, as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/core/ref_ptr.h"

namespace krodb {

struct ColumnValue {
  std::string columnName;
  std::string columnValue;  // NULL reads as the empty text
};

struct ConfigRow {
  std::vector<Krnl::RefPtr<ColumnValue>> columns;  // in column order
};

struct ExecResult {
  std::string sqlText;      // the statements joined with ";"
  int32_t statementCount = 0;
  std::vector<Krnl::RefPtr<ConfigRow>> rows;
};

// Appends one result row to `rows`. 0 on success; 2 for no columns or NULL
// arrays, 16 for a NULL column name, 7 when memory runs out (the statement
// then stops with an error).
int CollectRowCallback(std::vector<Krnl::RefPtr<ConfigRow>>* rows, int count,
                       const char* const* values, const char* const* names);

}  // namespace krodb
