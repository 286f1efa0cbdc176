/*
 * Creates the Java VM on a thread of its own, with Run as the thread body and OnStop as its stop
 * hook. The starter waits on the ready event and only then reads createdVm and createResult, which
 * Run writes before signalling. On success the thread blocks on the stop event until StopAndWait,
 * called from the destructor, signals it through thread.Stop and polls until the thread has ended.
 */
#include "launcher/jvm/jvm_invoker.h"

#include "launcher/jvm/java_env_vars.h"
#include "launcher/jvm/jre_preload.h"
#include "launcher/messages/startup_messages.h"
#include "platform/files/module_paths.h"
#include "platform/threads/thread_registry.h"

namespace {

using CreateJavaVmFunction = jint (*)(JavaVM**, void**, void*);

bool EventSet(const Krnl::RefPtr<CkroEvent>& event) { return event.IsSet(); }

}  // namespace

CkroJVMInvokerAC::CkroJVMInvokerAC(const Krnl::RefPtr<CkroEvent>& jvmReadyEvent,
                                   const Krnl::RefPtr<CkroEvent>& jvmStopEvent,
                                   void* jvmLibraryHandle, JavaVMInitArgs* jvmInitArgs)
    : readyEvent(jvmReadyEvent),
      jvmLibrary(jvmLibraryHandle),
      stopEvent(jvmStopEvent),
      initArgs(jvmInitArgs) {
  // Binds the thread object to this instance: Start runs Run, and Stop calls OnStop.
  thread.target = this;
  thread.runMember = &CkroJVMInvokerAC::Run;
  thread.stopMember = &CkroJVMInvokerAC::OnStop;
  EventMutexInit(&invokerLock, 1);
}

CkroJVMInvokerAC::~CkroJVMInvokerAC() {
  if (thread.IsAlive()) StopAndWait();
  EventMutexDestroy(&invokerLock);
  stopEvent.Release();
  // `thread` and `readyEvent` go with the members.
}

kroStatus CkroJVMInvokerAC::Start() {
  if (jvmLibrary == nullptr || !EventSet(readyEvent) || !EventSet(stopEvent)) {
    return KRO_E_NOT_INITIALISED;
  }
  return thread.Start();
}

kroStatus CkroJVMInvokerAC::Run() {
  kroStatus result = KRO_OK;
  JavaVM* vm = nullptr;
  auto create = reinterpret_cast<CreateJavaVmFunction>(FindProcAddress(jvmLibrary, "JNI_CreateJavaVM"));
  if (create == nullptr) {
    ShowErrorBox(KRO_TEXT_NO_JVM_LIBRARY);
    result = KRO_E_FAILED;
  } else if (!ClearJavaEnvironmentVariables()) {
    result = KRO_E_UNAVAILABLE;
  } else {
    // A VM that fails may write neither out value.
    void* env = nullptr;
    (void)create(&vm, &env, initArgs);
    // Both out values start as NULL, so a create that writes nothing is caught here whatever its
    // return code.
    if (vm == nullptr || env == nullptr) {
      vm = nullptr;
      ShowErrorBox(KRO_TEXT_NO_JVM_INSTANCE);
      result = KRO_E_FAILED;
    } else {
      (void)PreloadAccessibilityLibraries(vm);
      createdVm = vm;
    }
  }
  // Stored before the Signal, so the starter waiting on the ready event reads final values.
  createResult = result;
  readyEvent->Signal();
  if (result != KRO_OK) return result;

  stopEvent->Wait();
  // The creating thread is attached to the VM; a thread must detach before
  // it ends.
  vm->DetachCurrentThread();
  return result;
}

kroStatus CkroJVMInvokerAC::OnStop() {
  if (stopEvent.IsSet()) stopEvent->Signal();
  return KRO_OK;
}

kroStatus CkroJVMInvokerAC::StopAndWait() {
  // The lock keeps two callers from stopping the thread at the same time.
  EventMutexGuard guard(&invokerLock);
  if (thread.IsAlive()) {
    thread.Stop();
    while (thread.IsAlive()) SleepMs(100);
  }
  return KRO_OK;
}
