// The Java VM of the process and the JNI environments of its threads.
//
// Both objects are always held in Krnl::RefPtr. The VM holder gives a thread
// its environment (AttachEnvironment); the environment holder detaches the
// thread again when the last reference goes, but only when it attached the
// thread itself. So a thread that was attached before (the VM's creating
// thread, a Java thread calling a native) stays attached however many holders
// come and go.
//
// Neither object ever destroys the VM: it lives until the process ends.
#pragma once

#include <cstdint>
#include <jni.h>

#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"

// Serialises every attach decision of the process (mode 1, re-entrant).
extern EventMutex JvmAttachLock;

// The JNI version every attach asks for: 1.2.
inline constexpr jint KRO_JNI_VERSION = 0x00010002;

namespace kroJNI {

class CkroJavaEnvironment;

class CkroJavaVirtualMachine {
 public:
  CkroJavaVirtualMachine() = default;
  // Leaves the VM alone.
  virtual ~CkroJavaVirtualMachine() = default;
  CkroJavaVirtualMachine(const CkroJavaVirtualMachine&) = delete;
  CkroJavaVirtualMachine& operator=(const CkroJavaVirtualMachine&) = delete;

  // KRO_E_INVALID_ARG for NULL; else keeps the VM, KRO_OK.
  kroStatus SetVM(JavaVM* javaVm);

  // Gives the calling thread's environment into the holder's object,
  // attaching the thread when the VM does not know it yet (the holder then
  // detaches it at its end). Under JvmAttachLock.
  // KRO_E_DECODE: no VM set. KRO_E_INVALID_ARG: a holder without object, or
  // no environment. KRO_E_UNAVAILABLE: the attach failed.
  kroStatus AttachEnvironment(const Krnl::RefPtr<CkroJavaEnvironment>& holder);

 private:
  JavaVM* vm = nullptr;
};

class CkroJavaEnvironment {
 public:
  CkroJavaEnvironment() = default;
  // Detaches the thread when this holder attached it; must run on that thread.
  virtual ~CkroJavaEnvironment();
  CkroJavaEnvironment(const CkroJavaEnvironment&) = delete;
  CkroJavaEnvironment& operator=(const CkroJavaEnvironment&) = delete;

  // NULL until AttachEnvironment has filled the holder.
  JNIEnv* GetEnv() const { return env; }
  // True when this holder attached the thread (and will detach it).
  bool AttachedThread() const { return attached != 0; }

  // The class by its binary name with "/" separators, found by the VM's
  // own lookup (the system class loader, or the loader of the calling
  // native). KRO_E_DECODE: no environment. KRO_E_INVALID_ARG: NULL name or
  // out. KRO_E_NOT_INITIALISED: not found (the Java exception is cleared).
  kroStatus FindClass(const char* name, jclass* out);

  // A static method id. KRO_E_INVALID_ARG: a NULL argument (or no
  // environment). KRO_E_NOT_INITIALISED: no such method (the Java exception
  // is cleared).
  kroStatus GetStaticMethod(jclass cls, const char* name, const char* signature,
                            jmethodID* out);

 private:
  friend class CkroJavaVirtualMachine;

  JNIEnv* env = nullptr;
  uint8_t attached = 0;
  JavaVM* ownerVm = nullptr;
};

}  // namespace kroJNI
