/*
 * Binds the AdminClient and cipher natives into the VM, shows the Java client, and lets the
 * launcher block until the Java side calls `terminate`. The TerminateEvent sits in a
 * never-destroyed holder behind an EventMutex; CreateTerminateEvent fills it, SignalTerminate
 * signals it and WaitForTerminate waits on a copy of its reference. The five extern C functions
 * are the natives of the table; they ignore the JNI environment and object and forward to the
 * launcher helpers.
 */
#include "launcher/app/java_application.h"

#include <iterator>
#include <string>

#include "configstore/natives/config_natives.h"
#include "java/class_loader_manager.h"
#include "java/jni_exception.h"
#include "java/native_registration.h"
#include "launcher/app/client_launcher.h"
#include "platform/files/module_paths.h"
#include "platform/threads/ckro_event.h"

using kroJNI::ClearPendingException;
using kroJNI::DeleteLocal;

namespace {

// The TerminateEvent and the lock around its holder. Never destroyed: Java
// threads may call `terminate` until the process has ended.
struct TerminateState {
  EventMutex lock = KRO_EVENT_MUTEX_INIT;
  Krnl::RefPtr<CkroEvent> event;
};

TerminateState& Terminate() {
  // A leaked pointer rather than a static object keeps exit-time destructors from running on the
  // holder.
  static TerminateState* state = new TerminateState;
  return *state;
}

// Writable arrays, because JNINativeMethod takes its name and signature as char pointers.
char kTerminateName[] = "terminate";
char kStartVelmoraName[] = "startVelmora";
char kIsAutostartName[] = "isHXAutostartEnabled";
char kCanAutostartName[] = "canEnableHXAutostart";
char kSetAutostartName[] = "setHXAutostart";
char kVoidSig[] = "()V";
char kIntSig[] = "()I";
char kBoolSig[] = "()Z";
char kSetSig[] = "(Z)I";

const JNINativeMethod kAdminClientMethods[] = {
    {kTerminateName, kVoidSig,
     reinterpret_cast<void*>(&Java_com_brenhold_admin_AdminClient_terminate)},
    {kStartVelmoraName, kIntSig,
     reinterpret_cast<void*>(&Java_com_brenhold_admin_AdminClient_startVelmora)},
    {kIsAutostartName, kBoolSig,
     reinterpret_cast<void*>(&Java_com_brenhold_admin_AdminClient_isHXAutostartEnabled)},
    {kCanAutostartName, kBoolSig,
     reinterpret_cast<void*>(&Java_com_brenhold_admin_AdminClient_canEnableHXAutostart)},
    {kSetAutostartName, kSetSig,
     reinterpret_cast<void*>(&Java_com_brenhold_admin_AdminClient_setHXAutostart)},
};

bool HasMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
  // A missing method leaves NoSuchMethodError pending; it is cleared so the next JNI call may run.
  if (env->GetMethodID(cls, name, signature) != nullptr) return true;
  ClearPendingException(env);
  return false;
}

// A new TerminateEvent in place of the previous one.
void CreateTerminateEvent() {
  Krnl::RefPtr<CkroEvent> event = Krnl::MakeRef<CkroEvent>();
  (void)event->Init();
  TerminateState& state = Terminate();
  EventMutexGuard guard(&state.lock);
  state.event = event;
}

kroStatus RegisterAndStart(JNIEnv* env, jclass adminClient, jclass cipher,
                           const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment) {
  // AdminClient must declare RegisterNativesLookup "()V" before any native is bound; the cipher
  // class is checked the same way for its constructor before its table is registered.
  if (!HasMethod(env, adminClient, "RegisterNativesLookup", "()V")) return KRO_E_NO_VALUE;
  if (!kroJNI::RegisterNativeMethods(env, adminClient, kAdminClientMethods,
                                     static_cast<int>(std::size(kAdminClientMethods)))) {
    return KRO_E_UNAVAILABLE;
  }
  if (!HasMethod(env, cipher, "<init>", "()V")) return KRO_E_NO_VALUE;
  int cipherCount = 0;
  const JNINativeMethod* cipherMethods = krodb::CipherNativeMethods(&cipherCount);
  if (!kroJNI::RegisterNativeMethods(env, cipher, cipherMethods, cipherCount)) {
    return KRO_E_UNAVAILABLE;
  }
  // Without the event SignalTerminate does nothing, so a terminate sent before this point is lost.
  CreateTerminateEvent();
  return StartAdminClient(environment, adminClient);
}

}  // namespace

const JNINativeMethod* AdminClientNativeMethods(int* count) {
  // A NULL count is skipped; otherwise it receives 5.
  if (count != nullptr) *count = static_cast<int>(std::size(kAdminClientMethods));
  return kAdminClientMethods;
}

kroStatus StartJavaApplication(const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment) {
  JNIEnv* env = environment.IsSet() ? environment->GetEnv() : nullptr;
  if (env == nullptr) return KRO_E_JNI_ENV;
  Krnl::RefPtr<ClassLoaderManager> loader = ProcessClassLoaderManager();
  // The store natives are registered before the loader is checked, so a missing loader still fails
  // after them with KRO_E_UNAVAILABLE.
  kroStatus status = krodb::RegisterConfigNatives(environment, loader);
  if (status != KRO_OK) return status;
  if (!loader.IsSet()) return KRO_E_UNAVAILABLE;

  jclass adminClient = nullptr;
  jclass cipher = nullptr;
  status = loader->LoadClass(KRO_ADMIN_CLIENT_CLASS, &adminClient);
  if (status == KRO_OK) status = loader->LoadClass(krodb::kCipherNativesClass, &cipher);
  if (status == KRO_OK) status = RegisterAndStart(env, adminClient, cipher, environment);
  // Both local class references are passed to DeleteLocal on every path, including those where a
  // load failed and left one null.
  DeleteLocal(env, cipher);
  DeleteLocal(env, adminClient);
  return status;
}

kroStatus StartAdminClient(const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
                           jclass adminClient) {
  JNIEnv* env = environment.IsSet() ? environment->GetEnv() : nullptr;
  if (env == nullptr || adminClient == nullptr) return KRO_E_UNAVAILABLE;
  jmethodID constructor = env->GetMethodID(adminClient, "<init>", "()V");
  if (constructor == nullptr) {
    ClearPendingException(env);
    return KRO_E_UNAVAILABLE;
  }
  jmethodID show = env->GetMethodID(adminClient, "showAdminClient", "(Ljava/lang/String;)I");
  if (show == nullptr) {
    ClearPendingException(env);
    return KRO_E_UNAVAILABLE;
  }
  jobject client = env->NewObject(adminClient, constructor);
  if (client == nullptr) {
    ClearPendingException(env);
    return KRO_E_UNAVAILABLE;
  }
  std::string directory;
  std::string name;
  // The module's directory, not the executable's that ClientLauncherPath uses.
  GetModuleDirAndName(&directory, &name);
  const std::string path = directory + "/" + KRO_SDK_LIBRARY_NAME;
  jstring pathText = env->NewStringUTF(path.c_str());
  kroStatus status = KRO_E_UNAVAILABLE;
  if (pathText == nullptr) {
    ClearPendingException(env);
  } else {
    const jint result = env->CallIntMethod(client, show, pathText);
    // A pending exception, reported by ClearPendingException, fails the call even when
    // showAdminClient returned 0.
    if (!ClearPendingException(env) && result == 0) status = KRO_OK;
  }
  DeleteLocal(env, pathText);
  DeleteLocal(env, client);
  return status;
}

kroStatus WaitForTerminate() {
  Krnl::RefPtr<CkroEvent> event;
  {
    TerminateState& state = Terminate();
    EventMutexGuard guard(&state.lock);
    // Only the reference is copied under the lock; the wait runs outside it so SignalTerminate can
    // take the lock meanwhile.
    event = state.event;
  }
  if (!event.IsSet()) return KRO_E_NOT_INITIALISED;
  const kroStatus status = event->Wait();
  // The holder keeps its own reference; this one goes under the lock too.
  TerminateState& state = Terminate();
  EventMutexGuard guard(&state.lock);
  event.Release();
  return status;
}

void SignalTerminate() {
  TerminateState& state = Terminate();
  // Signalling under the lock keeps CreateTerminateEvent from swapping the event during the call.
  EventMutexGuard guard(&state.lock);
  if (state.event.IsSet()) (void)state.event->Signal();
}

extern "C" {

JNIEXPORT void JNICALL Java_com_brenhold_admin_AdminClient_terminate(JNIEnv*, jobject) {
  SignalTerminate();
}

JNIEXPORT jint JNICALL Java_com_brenhold_admin_AdminClient_startVelmora(JNIEnv*, jobject) {
  // The kroStatus value reaches Java unchanged as an int: KRO_OK or KRO_E_FAILED.
  return static_cast<jint>(StartLauncherProcess());
}

JNIEXPORT jboolean JNICALL Java_com_brenhold_admin_AdminClient_isHXAutostartEnabled(JNIEnv*,
                                                                                   jobject) {
  return IsAutostartEnabled() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_brenhold_admin_AdminClient_canEnableHXAutostart(JNIEnv*,
                                                                                   jobject) {
  return CanEnableAutostart() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_brenhold_admin_AdminClient_setHXAutostart(JNIEnv*, jobject,
                                                                         jboolean on) {
  // Only JNI_TRUE turns autostart on; any other non-zero jboolean, say 2, removes the entry.
  return static_cast<jint>(SetAutostart(on == JNI_TRUE));
}

}  // extern "C"
