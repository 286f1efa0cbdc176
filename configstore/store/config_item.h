// One row of a Configuration table.
#pragma once

#include <cstdint>
#include <string>

#include "configstore/db/exec_result.h"
#include "kernel/runtime/kro_status.h"

namespace krodb {

class CkroConfigItem {
 public:
  explicit CkroConfigItem(int32_t id) : ID(id) {}
  virtual ~CkroConfigItem() = default;

  // Takes the columns ID, Section, Name, Value and DefaultValue (exact names);
  // others are ignored.
  kroStatus FromRow(const ConfigRow& row);

  int32_t ID;
  std::string Section;
  std::string Name;
  std::string Value;
  std::string DefaultValue;
};

}  // namespace krodb
