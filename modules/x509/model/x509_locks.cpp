/*
 * Defines the model and schema mutexes, each with its lock-order rank.
 */
#include "modules/x509/model/x509_locks.h"

namespace x509 {

EventMutex ModelLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockModel);
EventMutex SchemaLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockSchema);

}  // namespace x509
