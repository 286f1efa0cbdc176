// The host's hash provider, reached through the host object: its word 549
// points to a record whose first word is the HashProviderTable.
#pragma once

#include "modules/cardinfo/contract/repository_contract.h"

namespace cardinfo {

struct HashProvider {
  HashOpenFn open;
  HashUpdateFn update;
  HashFinalFn final;
  HashCloseFn close;
};

// False when the host object, the record, the table or any of the four slots
// is missing: the module never calls through a NULL word.
bool FindHashProvider(void* hostObject, HashProvider* out);

}  // namespace cardinfo
