/*
 * Fills a CkroConfigItem from one result row by matching each column's exact name.
 */
#include "configstore/store/config_item.h"

#include <cstdlib>

namespace krodb {

kroStatus CkroConfigItem::FromRow(const ConfigRow& row) {
  for (const auto& column : row.columns) {
    if (!column) continue;
    const std::string& n = column->columnName;
    const std::string& v = column->columnValue;
    if (n == "ID") {
      // atoi turns a non-numeric or empty ID into 0, and FromRow still returns KRO_OK whatever the
      // columns hold.
      ID = std::atoi(v.c_str());
    } else if (n == "Section") {
      Section = v;
    } else if (n == "Name") {
      Name = v;
    } else if (n == "Value") {
      Value = v;
    } else if (n == "DefaultValue") {
      DefaultValue = v;
    }
  }
  return KRO_OK;
}

}  // namespace krodb
