/*
 * Stubs behind the bootstrap classes' natives: the log reports itself unavailable, and log text
 * and resource registrations are ignored.
 */
#include "java/bootstrap_natives.h"

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_brenhold_cls_LogNative_logNativeAvailable(JNIEnv*, jclass) {
  return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_brenhold_cls_LogNative_logNative(JNIEnv*, jclass, jstring) {}

JNIEXPORT void JNICALL Java_com_brenhold_cls_IMemoryResourceManager_registerResource(
    JNIEnv*, jobject, jstring, jstring, jstring, jstring, jstring, jstring, jstring, jstring,
    jstring, jstring) {}
}
