/*
 * Turns one result row's column names and text values into a ConfigRow of ColumnValue entries,
 * appended to the caller's list.
 */
#include "configstore/db/exec_result.h"

#include <new>

namespace krodb {

int CollectRowCallback(std::vector<Krnl::RefPtr<ConfigRow>>* rows, int count,
                       const char* const* values, const char* const* names) {
  // The function returns 2 for bad arguments, 16 for a null column name (dropping the partial
  // row), 7 when allocation fails and 0 otherwise; a null value leaves columnValue unset.
  if (rows == nullptr || count <= 0 || values == nullptr || names == nullptr) return 2;
  try {
    auto row = Krnl::MakeRef<ConfigRow>();
    row->columns.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (names[i] == nullptr) return 16;
      auto column = Krnl::MakeRef<ColumnValue>();
      column->columnName = names[i];
      if (values[i] != nullptr) column->columnValue = values[i];
      row->columns.push_back(std::move(column));
    }
    rows->push_back(std::move(row));
  } catch (const std::bad_alloc&) {
    return 7;
  }
  return 0;
}

}  // namespace krodb
