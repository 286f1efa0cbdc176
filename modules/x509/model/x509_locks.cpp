#include "modules/x509/model/x509_locks.h"

namespace x509 {

EventMutex ModelLock = KRO_EVENT_MUTEX_INIT;
EventMutex SchemaLock = KRO_EVENT_MUTEX_INIT;

}  // namespace x509
