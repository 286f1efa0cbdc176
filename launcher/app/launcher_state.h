// The launcher's process-wide holders. They are created, empty, before main
// in this order, and destroyed at exit in the reverse one:
//   1. JvmStopEvent, 2. the CkroJVMInvokerAC, 3. the CkroGlobalMutex.
// So at exit the single-instance lock is given up first, then the Java VM
// thread is stopped (its stop event signalled, then polled every 100 ms until
// it has ended) and the stop event goes last. The JVM option strings are
// constants, and the message table, the class loader manager and the locks
// of the Java bridge are statics of their own libraries. What Java threads
// may still reach through natives while the process ends (the TerminateEvent,
// the settings store, the start-up environment) is never destroyed.
#pragma once

#include "kernel/core/ref_ptr.h"
#include "launcher/app/single_instance.h"
#include "launcher/jvm/jvm_invoker.h"
#include "platform/threads/ckro_event.h"

Krnl::RefPtr<CkroEvent>& JvmStopEventHolder();
Krnl::RefPtr<CkroJVMInvokerAC>& JvmInvokerHolder();
// Holds a CkroGlobalMutex without lock from the start.
Krnl::RefPtr<CkroGlobalMutex>& GlobalMutexHolder();
