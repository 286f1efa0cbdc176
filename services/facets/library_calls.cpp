/*
 * Adds null checks around the runtime's checked symbol lookup and library release, and binds name
 * tables into slots in order.
 */
#include "services/facets/library_calls.h"

#include "kernel/runtime/library.h"

namespace kroServices {

void* GetProcAddressOrNull(void* module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return GetProcAddressChecked(module, name);
}

kroStatus FreeModuleHandle(void* module) {
  if (module == nullptr) return KRO_E_INVALID_ARG;
  return FreeLibraryChecked(module) == 0 ? KRO_OK : KRO_E_FAILED;
}

bool BindEntryPoints(void* module, const char* const* names, void** slots, int count) {
  bool all = module != nullptr;
  for (int i = 0; i < count; ++i) {
    slots[i] = GetProcAddressOrNull(module, names[i]);
    // A miss only clears the result; the loop keeps filling the remaining slots.
    all = all && slots[i] != nullptr;
  }
  return all;
}

}  // namespace kroServices
