#include "launcher/app/launcher_state.h"

namespace {

// Definition order is creation order; do not reorder.
Krnl::RefPtr<CkroEvent> jvmStopEvent;
Krnl::RefPtr<CkroJVMInvokerAC> jvmInvoker;
Krnl::RefPtr<CkroGlobalMutex> globalMutex = Krnl::MakeRef<CkroGlobalMutex>();

}  // namespace

Krnl::RefPtr<CkroEvent>& JvmStopEventHolder() { return jvmStopEvent; }
Krnl::RefPtr<CkroJVMInvokerAC>& JvmInvokerHolder() { return jvmInvoker; }
Krnl::RefPtr<CkroGlobalMutex>& GlobalMutexHolder() { return globalMutex; }
