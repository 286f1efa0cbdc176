// The statements of the settings store.
//
// Every statement is a fixed text with `?` placeholders and the values bound
// to them: a section, name or value is data and can never change what the
// statement does. A select finds items by their texts: a non-empty section,
// name or value matches only itself, so "A_B" never finds "AXB". Delete
// statements take them as LIKE patterns ("%" any run, "_" any one character),
// so callers may delete by pattern. Both ignore ASCII case, and in both an
// empty text matches everything.
// The length rule of the store's original text form is kept: the template
// and the parameters together may hold at most 4096 characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/runtime/kro_status.h"

namespace krodb {

struct SqlValue {
  bool isInteger = false;
  int64_t integer = 0;
  std::string text;
};

struct SqlStatement {
  std::string text;               // with `?` placeholders
  std::vector<SqlValue> params;   // bound in order
};

inline constexpr size_t kMaxStatementChars = 4096;
inline constexpr const char* kCountRowsSql = "select count(ID) from Configuration";

// `table` names the table to read; empty is "Configuration". Only plain
// identifiers are accepted (KRO_E_INVALID_ARG otherwise): a table name cannot
// be bound. Each non-empty text is escaped (backslash, "%" and "_" get a
// backslash before them) and compared with LIKE ... ESCAPE '\'.
// KRO_E_TOO_LONG above the limit, which counts the texts as given.
kroStatus BuildSelectSql(const std::string& table, const std::string& section,
                         const std::string& name, const std::string& value, SqlStatement* out);
// Values are stored as given; an empty one stays empty.
kroStatus BuildInsertSql(const std::string& section, const std::string& name,
                         const std::string& value, SqlStatement* out);
kroStatus BuildDeleteSql(const std::string& section, const std::string& name,
                         const std::string& value, SqlStatement* out);
// Assigns each non-empty one of section, name and value of the row `id`. With
// all three empty the statement is not valid SQL and fails when it runs.
kroStatus BuildUpdateSql(int32_t id, const std::string& section, const std::string& name,
                         const std::string& value, SqlStatement* out);
// A statement without parameters.
SqlStatement PlainSql(const std::string& text);

}  // namespace krodb
