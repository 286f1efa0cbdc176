// kroCardProfileStore1_1: its one export fills the host's
// RepositoryFunctionTable.
#include "modules/cardinfo/repository/repository_slots.h"

KRO_EXPORT kroStatus ZARN_CIFRepository_InitModuleHFT(cardinfo::RepositoryFunctionTable* table) {
  if (table == nullptr) return KRO_E_INVALID_ARG;
  cardinfo::WriteRepositorySlots(table);
  return KRO_OK;
}
