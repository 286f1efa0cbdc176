/*
 * Defines the module's ExportLock, constant-initialised with rank kLockExport.
 */
#include "kernel/export/export_lock.h"

namespace Krnl {

EventMutex ExportLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockExport);

}  // namespace Krnl
