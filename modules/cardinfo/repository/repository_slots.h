// The ten functions of the RepositoryFunctionTable, in slot order. Each
// checks its arguments and the module's state, then hands the work to the
// manager; none lets an exception out.
#pragma once

#include "modules/cardinfo/contract/repository_contract.h"

namespace cardinfo {

// Writes the ten slots (words 0-9) and nothing else of the table.
void WriteRepositorySlots(RepositoryFunctionTable* table);

}  // namespace cardinfo
