// Registration of native methods with a Java class.
#pragma once

#include <jni.h>

#include "java/jni_exception.h"

namespace kroJNI {

// RegisterNatives that neither fails nor leaves an exception: false when the
// VM refuses a method or throws; a pending exception is cleared either way.
inline bool RegisterNativeMethods(JNIEnv* env, jclass cls, const JNINativeMethod* methods,
                                  int count) {
  const jint result = env->RegisterNatives(cls, methods, count);
  const bool thrown = ClearPendingException(env);
  return result == 0 && !thrown;
}

}  // namespace kroJNI
