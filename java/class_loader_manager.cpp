/*
 * Builds the application's class loader through JNI and serves class lookups through it.
 * CreateLoader looks up the loader's constructor and methods, creates an instance, feeds it each
 * archive path and keeps a global reference to it. CreateProxy then loads the proxy class through
 * LoadClass and constructs it around that global loader reference, so it must run after
 * CreateLoader. LoadClass holds ClassLookupLock for the whole lookup and attaches the calling
 * thread through the VM holder when needed, which takes JvmAttachLock inside this lock. The
 * process-wide manager lives in a function-local static.
 */
#include "java/class_loader_manager.h"

#include "java/jni_exception.h"

// Initialised statically, so it can be locked before any constructor code of this file runs.
EventMutex ClassLookupLock = KRO_EVENT_MUTEX_INIT;

using kroJNI::ClearPendingException;
using kroJNI::DeleteLocal;

// Only the list and the holder are released; loaderGlobal and proxyGlobal are left as they are.
ClassLoaderManager::~ClassLoaderManager() {
  archives.clear();
  vmHolder.Release();
}

void ClassLoaderManager::SetVirtualMachine(
    const Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine>& holder) {
  vmHolder = holder;
}

kroStatus ClassLoaderManager::CreateLoader(
    jclass loaderClass, const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
    const ArchiveList& archiveList) {
  JNIEnv* env = environment.IsSet() ? environment->GetEnv() : nullptr;
  if (env == nullptr || loaderClass == nullptr) return KRO_E_UNAVAILABLE;

  // Every lookup comes before the instance is created, so a failed lookup leaves no object to
  // delete.
  jmethodID constructor = env->GetMethodID(loaderClass, "<init>", "()V");
  if (constructor == nullptr) {
    ClearPendingException(env);
    return KRO_E_UNAVAILABLE;
  }
  // Stored at once; if a later step fails it stays set, but LoadClass still refuses because
  // loaderGlobal remains null.
  loadClassMethod = env->GetMethodID(loaderClass, "loadClass",
                                     "(Ljava/lang/String;)Ljava/lang/Class;");
  if (loadClassMethod == nullptr) {
    ClearPendingException(env);
    return KRO_E_UNAVAILABLE;
  }
  addJarMethod = env->GetMethodID(loaderClass, "addJARFile", "(Ljava/lang/String;)V");
  if (addJarMethod == nullptr) {
    ClearPendingException(env);
    return KRO_E_UNAVAILABLE;
  }

  jobject loader = env->NewObject(loaderClass, constructor);
  if (loader == nullptr) {
    ClearPendingException(env);
    return KRO_E_UNAVAILABLE;
  }
  for (const Krnl::RefPtr<ArchiveEntry>& entry : archiveList) {
    // Null entries are skipped rather than treated as errors.
    if (!entry.IsSet()) continue;
    jstring path = env->NewStringUTF(entry->path.c_str());
    if (path == nullptr) {
      ClearPendingException(env);
      DeleteLocal(env, loader);
      return KRO_E_FAILED;
    }
    env->CallVoidMethod(loader, addJarMethod, path);
    DeleteLocal(env, path);
    // A Java exception from addJARFile aborts the whole loader; archives already added are lost
    // with the deleted instance.
    if (ClearPendingException(env)) {
      DeleteLocal(env, loader);
      return KRO_E_UNAVAILABLE;
    }
  }
  // A global reference is needed because the local one ends with this native frame, or with the
  // detach of a thread attached for the bootstrap.
  jobject global = env->NewGlobalRef(loader);
  if (global == nullptr) {
    ClearPendingException(env);
    DeleteLocal(env, loader);
    return KRO_E_UNAVAILABLE;
  }
  loaderLocal = loader;
  loaderGlobal = global;
  return KRO_OK;
}

kroStatus ClassLoaderManager::CreateProxy(
    const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment) {
  JNIEnv* env = environment.IsSet() ? environment->GetEnv() : nullptr;
  jclass proxyClass = nullptr;
  // LoadClass attaches its own environment; on the bootstrap thread this finds the existing
  // attachment, so nothing is detached there.
  kroStatus status = LoadClass(KRO_CLASS_LOADER_PROXY_CLASS, &proxyClass);
  if (status != KRO_OK) return status;
  if (proxyClass == nullptr) return KRO_E_NO_VALUE;
  if (env == nullptr) return KRO_E_UNAVAILABLE;

  // Starts as failure, so only the branch that obtains a global reference reports success.
  status = KRO_E_UNAVAILABLE;
  jmethodID constructor =
      env->GetMethodID(proxyClass, "<init>", "(Lcom/brenhold/cls/SecureClassLoader;)V");
  if (constructor == nullptr) {
    ClearPendingException(env);
  } else if (jobject proxy = env->NewObject(proxyClass, constructor, loaderGlobal);
             proxy == nullptr) {
    ClearPendingException(env);
  } else {
    proxyGlobal = env->NewGlobalRef(proxy);
    if (proxyGlobal == nullptr) {
      ClearPendingException(env);
    } else {
      status = KRO_OK;
    }
    // The local proxy reference is deleted whether or not a global reference was obtained.
    DeleteLocal(env, proxy);
  }
  DeleteLocal(env, proxyClass);
  return status;
}

kroStatus ClassLoaderManager::LoadClass(const char* name, jclass* out) {
  // Taken before AttachEnvironment takes JvmAttachLock, which keeps the declared lock order.
  EventMutexGuard guard(&ClassLookupLock);
  if (loaderGlobal == nullptr || loadClassMethod == nullptr) return KRO_E_UNAVAILABLE;
  if (name == nullptr || out == nullptr) return KRO_E_DECODE;
  if (!vmHolder.IsSet()) return KRO_E_FAILED;

  // Declared after the guard: released (and a thread attached for this call
  // detached) before the lock is given back.
  Krnl::RefPtr<kroJNI::CkroJavaEnvironment> environment =
      Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
  if (vmHolder->AttachEnvironment(environment) != KRO_OK) return KRO_E_FAILED;
  JNIEnv* env = environment->GetEnv();

  jstring className = env->NewStringUTF(name);
  if (className == nullptr) {
    ClearPendingException(env);
    return KRO_E_FAILED;
  }
  // The returned local reference belongs to the current frame, or is gone once a thread attached
  // only for this call is detached.
  jobject found = env->CallObjectMethod(loaderGlobal, loadClassMethod, className);
  DeleteLocal(env, className);
  // ClearPendingException reports whether an exception was pending; found is deleted in case the
  // VM returned something alongside the exception.
  if (ClearPendingException(env)) {
    DeleteLocal(env, found);
    return KRO_E_FAILED;
  }
  if (found == nullptr) return KRO_E_NO_VALUE;
  *out = static_cast<jclass>(found);
  return KRO_OK;
}

// Created on first call; StartClassLoader replaces the object it refers to.
Krnl::RefPtr<ClassLoaderManager>& ProcessClassLoaderManager() {
  static Krnl::RefPtr<ClassLoaderManager> manager;
  return manager;
}
