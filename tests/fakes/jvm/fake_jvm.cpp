// Stand-ins of the Java VM library for the VM thread's failure paths, built
// once per behaviour (KRO_FAKE_JVM_MODE):
//   1  JNI_CreateJavaVM fails and writes neither out value;
//   2  JNI_CreateJavaVM fails after writing only the VM pointer (garbage);
//   0  no JNI_CreateJavaVM at all.
#include <cstdint>
#include <jni.h>

#ifndef KRO_FAKE_JVM_MODE
#error "KRO_FAKE_JVM_MODE must be set"
#endif

extern "C" {

#if KRO_FAKE_JVM_MODE == 0
JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void*) { return JNI_ERR; }
#else
JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void*) {
#if KRO_FAKE_JVM_MODE == 2
  *vm = reinterpret_cast<JavaVM*>(static_cast<uintptr_t>(0x10));
#endif
  (void)vm;
  (void)env;
  return JNI_ERR;
}
#endif
}
