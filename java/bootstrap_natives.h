// Natives of the bootstrap classes, registered by ClassLoaderManager::Bootstrap.
// The configuration program exports them under their JNI names as well.
#pragma once

#include <jni.h>

extern "C" {

// com/brenhold/cls/LogNative.logNativeAvailable "()Z": the host keeps no
// log of the loader, so false.
JNIEXPORT jboolean JNICALL Java_com_brenhold_cls_LogNative_logNativeAvailable(JNIEnv* env,
                                                                            jclass cls);
// com/brenhold/cls/LogNative.logNative "(Ljava/lang/String;)V": nothing.
JNIEXPORT void JNICALL Java_com_brenhold_cls_LogNative_logNative(JNIEnv* env, jclass cls,
                                                               jstring text);
// com/brenhold/cls/IMemoryResourceManager.registerResource with ten strings:
// nothing is done with them.
JNIEXPORT void JNICALL Java_com_brenhold_cls_IMemoryResourceManager_registerResource(
    JNIEnv* env, jobject self, jstring s1, jstring s2, jstring s3, jstring s4, jstring s5,
    jstring s6, jstring s7, jstring s8, jstring s9, jstring s10);
}
