// A test module that starts and joins threads in whatever registry it bound,
// and reports its own copy of the runtime's state.
#include <cstdint>

#include "kernel/runtime/error_record.h"
#include "kernel/runtime/kro_status.h"
#include "kernel/runtime/sys_event.h"
#include "kernel/runtime/thread_binding.h"
#include "platform/threads/thread_registry.h"

namespace {

SysEvent* gRelease = nullptr;

__attribute__((destructor)) void ReleaseEvent() {
  if (gRelease != nullptr) SysEventClose(gRelease);
}

int Worker(void*) {
  SysEventWait(gRelease, KRO_INFINITE);
  return 42;
}

}  // namespace

KRO_EXPORT ThreadRoot* Probe_BoundRoot() { return BoundThreadRoot(); }

KRO_EXPORT ThreadNode* Probe_CurrentNode() { return ModuleFindCurrentThreadNode(); }

// Starts a worker that runs until Probe_JoinWorker; returns its node.
KRO_EXPORT ThreadNode* Probe_StartWorker() {
  if (gRelease == nullptr) gRelease = SysEventCreate(true, false);
  SysEventReset(gRelease);
  ThreadNode* node = StartNewThread(&Worker, nullptr);
  if (node != nullptr) WaitThreadStarted(node);
  return node;
}

// Releases and joins the worker; returns its exit code, or -1.
KRO_EXPORT int32_t Probe_JoinWorker(ThreadNode* node) {
  SysEventSet(gRelease);
  uint32_t code = 0;
  return JoinThreadNode(node, &code) == 0 ? static_cast<int32_t>(code) : -1;
}

KRO_EXPORT void Probe_SetError(int32_t code) { SetThreadError(0, code, nullptr, 2); }

KRO_EXPORT int32_t Probe_ErrorCode() { return GetThreadErrorRecord()->systemCode; }
