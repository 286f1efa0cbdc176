// The thread that creates the Java VM and stays alive with it.
//
// Start runs the thread; it looks up JNI_CreateJavaVM in the VM library,
// removes the Java environment variables, creates the VM with the given
// arguments and preloads the runtime's native libraries, stores the outcome
// (GetCreatedVm, GetCreateResult) and signals the ready event. The starter
// reads the outcome only after that signal. On success the thread then waits
// on the stop event, which is signalled only when the process ends (the
// destructor, through StopAndWait). The VM is never destroyed.
#pragma once

#include <jni.h>

#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"
#include "platform/threads/ckro_event.h"
#include "platform/threads/tkro_thread_method.h"

// The two errors the thread shows (in English).
inline constexpr const char* KRO_TEXT_NO_JVM_LIBRARY =
    "Unable to access to the Java Virtual Machine library.";
inline constexpr const char* KRO_TEXT_NO_JVM_INSTANCE =
    "Unable to create an instance of the Java Virtual Machine.";

class CkroJVMInvokerAC {
 public:
  // Shares both events; `jvmLibrary` is a handle of LoadLibraryUtf8, which
  // is never freed; `initArgs` must outlive the thread.
  CkroJVMInvokerAC(const Krnl::RefPtr<CkroEvent>& jvmReadyEvent,
                   const Krnl::RefPtr<CkroEvent>& jvmStopEvent, void* jvmLibraryHandle,
                   JavaVMInitArgs* jvmInitArgs);
  // Stops and joins a thread that is still alive.
  virtual ~CkroJVMInvokerAC();
  CkroJVMInvokerAC(const CkroJVMInvokerAC&) = delete;
  CkroJVMInvokerAC& operator=(const CkroJVMInvokerAC&) = delete;

  // KRO_E_NOT_INITIALISED without library or either event; else the status
  // of the thread start (returns once the thread runs).
  kroStatus Start();
  // The thread body; see the file comment. Results: KRO_OK, KRO_E_FAILED (no
  // JNI_CreateJavaVM, or no VM created: a message is shown),
  // KRO_E_UNAVAILABLE (an environment variable stays set: no message).
  kroStatus Run();
  // Signals the stop event; KRO_OK.
  kroStatus OnStop();
  // Stops the thread when it is alive and returns once it has ended; KRO_OK.
  kroStatus StopAndWait();

  // Valid after the ready event: the VM (NULL until created) and the status
  // of its creation (0 until stored).
  JavaVM* GetCreatedVm() const { return createdVm; }
  kroStatus GetCreateResult() const { return createResult; }
  bool IsThreadAlive() { return thread.IsAlive(); }

 private:
  JavaVM* createdVm = nullptr;
  Krnl::RefPtr<CkroEvent> readyEvent;
  TkroThreadMethod<CkroJVMInvokerAC> thread;
  void* jvmLibrary;
  Krnl::RefPtr<CkroEvent> stopEvent;
  kroStatus createResult = 0;
  JavaVMInitArgs* initArgs;
  EventMutex invokerLock;
};
