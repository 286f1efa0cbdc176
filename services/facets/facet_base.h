// What every kind's facet offers the module registry: its provider and
// format texts, an initialisation and whether its library bound completely.
#pragma once

#include <cstdint>

#include "kernel/contract/host_service_table.h"
#include "kernel/runtime/kro_status.h"

namespace App {

class CkroFacetBase {
 public:
  virtual ~CkroFacetBase() = default;
  // A malloc'd NUL-terminated text and its length.
  virtual kroStatus GetProvider(char** text, int32_t* length) = 0;
  virtual kroStatus GetFormat(char** text, int32_t* length) = 0;
  virtual kroStatus Init(const kroServices::HostServiceTable* /*host*/) { return KRO_OK; }
  virtual bool IsAvailable() const = 0;
};

}  // namespace App
