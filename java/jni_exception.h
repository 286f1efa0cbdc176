// Clearing of pending Java exceptions after a failed JNI call, so the thread
// can go on calling the VM.
#pragma once

#include <jni.h>

namespace kroJNI {

// Clears a pending exception of the thread; true when there was one.
inline bool ClearPendingException(JNIEnv* env) {
  if (env == nullptr || env->ExceptionCheck() != JNI_TRUE) return false;
  env->ExceptionClear();
  return true;
}

// Deletes a local reference that may be NULL.
inline void DeleteLocal(JNIEnv* env, jobject ref) {
  if (env != nullptr && ref != nullptr) env->DeleteLocalRef(ref);
}

}  // namespace kroJNI
