/*
 * Finds the host's four hash functions by following the host object to a record and the record to
 * a function table, then copying out the open, update, final and close slots. A null link or slot
 * yields false, and out is written only after every check has passed.
 */
#include "modules/cardinfo/manager/host_hash.h"

namespace cardinfo {

bool FindHashProvider(void* hostObject, HashProvider* out) {
  if (hostObject == nullptr) return false;
  Krnl::HostWord* hostWords = static_cast<Krnl::HostWord*>(hostObject);
  auto* record = static_cast<Krnl::HostWord*>(hostWords[kHostObjectHashRecordWord]);
  if (record == nullptr) return false;
  auto* table = static_cast<HashProviderTable*>(record[kHashRecordTableWord]);
  if (table == nullptr) return false;
  HashProvider found{reinterpret_cast<HashOpenFn>(table[kHashSlotOpen]),
                     reinterpret_cast<HashUpdateFn>(table[kHashSlotUpdate]),
                     reinterpret_cast<HashFinalFn>(table[kHashSlotFinal]),
                     reinterpret_cast<HashCloseFn>(table[kHashSlotClose])};
  if (found.open == nullptr || found.update == nullptr || found.final == nullptr ||
      found.close == nullptr) {
    return false;
  }
  *out = found;
  return true;
}

}  // namespace cardinfo
