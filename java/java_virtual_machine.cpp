/*
 * Wraps a JavaVM pointer and hands out JNIEnv pointers through environment holders.
 * AttachEnvironment, serialised by JvmAttachLock, uses the thread's existing environment or
 * attaches the thread and marks the holder. The holder's destructor detaches only threads it
 * attached itself. FindClass and GetStaticMethod clear JNI exceptions and report lookup failures
 * as KRO_E_NOT_INITIALISED.
 */
#include "java/java_virtual_machine.h"

#include "java/jni_exception.h"

EventMutex JvmAttachLock = KRO_EVENT_MUTEX_INIT;

namespace kroJNI {

kroStatus CkroJavaVirtualMachine::SetVM(JavaVM* javaVm) {
  if (javaVm == nullptr) return KRO_E_INVALID_ARG;
  vm = javaVm;
  return KRO_OK;
}

kroStatus CkroJavaVirtualMachine::AttachEnvironment(
    const Krnl::RefPtr<CkroJavaEnvironment>& holder) {
  EventMutexGuard guard(&JvmAttachLock);
  if (vm == nullptr) return KRO_E_DECODE;
  CkroJavaEnvironment* target = holder.Get();
  if (target == nullptr) return KRO_E_INVALID_ARG;

  void* found = nullptr;
  // GetEnv fails for a thread not attached to the VM, and then the thread is attached here.
  if (vm->GetEnv(&found, KRO_JNI_VERSION) != JNI_OK) {
    found = nullptr;
    if (vm->AttachCurrentThread(&found, nullptr) != JNI_OK) return KRO_E_UNAVAILABLE;
    // Only this path marks the holder, so a thread that was already attached is never detached by
    // it.
    target->attached = 1;
  }
  if (found == nullptr) return KRO_E_INVALID_ARG;
  target->env = static_cast<JNIEnv*>(found);
  target->ownerVm = vm;
  return KRO_OK;
}

CkroJavaEnvironment::~CkroJavaEnvironment() {
  // DetachCurrentThread detaches the calling thread, so the holder must be destroyed on the thread
  // that attached it.
  if (attached == 1 && env != nullptr && ownerVm != nullptr) ownerVm->DetachCurrentThread();
  attached = 0;
}

kroStatus CkroJavaEnvironment::FindClass(const char* name, jclass* out) {
  if (env == nullptr) return KRO_E_DECODE;
  if (name == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  jclass found = env->FindClass(name);
  if (found == nullptr) {
    ClearPendingException(env);
    // A class that is not found, or that fails to load, is reported with its exception cleared.
    return KRO_E_NOT_INITIALISED;
  }
  *out = found;
  return KRO_OK;
}

kroStatus CkroJavaEnvironment::GetStaticMethod(jclass cls, const char* name,
                                                const char* signature, jmethodID* out) {
  if (env == nullptr || cls == nullptr || name == nullptr || signature == nullptr ||
      out == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  jmethodID id = env->GetStaticMethodID(cls, name, signature);
  if (id == nullptr) {
    ClearPendingException(env);
    return KRO_E_NOT_INITIALISED;
  }
  *out = id;
  return KRO_OK;
}

}  // namespace kroJNI
