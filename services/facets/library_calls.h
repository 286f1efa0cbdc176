// Entry points and release of the outside libraries that the host loaded.
#pragma once

#include "kernel/runtime/kro_status.h"

namespace kroServices {

// NULL when the handle or the name is NULL, or the name is not exported.
void* GetProcAddressOrNull(void* module, const char* name);
// KRO_E_INVALID_ARG for NULL, KRO_E_FAILED when the release fails.
kroStatus FreeModuleHandle(void* module);

// Binds `count` names into `slots` in order; true when every one resolved.
bool BindEntryPoints(void* module, const char* const* names, void** slots, int count);

}  // namespace kroServices
