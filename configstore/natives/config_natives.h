// Java natives of the configuration program's settings store and per-user
// cipher. Each returns a status as the Java int.
//
//   com/brenhold/jni/db/CkroJNIDB        KRO_SetUserProperty, KRO_GetUserProperty,
//                                        KRO_DelUserProperty, KRO_GetSystemProperty
//   com/brenhold/jni/crypto/CkroJNICrypto encrypt, decrypt
//
// Byte results go into a com/brenhold/converters/CkroVariant ("type" J := 2,
// "byteData" [B). The executable also exports the natives under their JNI
// names.
#pragma once

#include <jni.h>

#include "java/class_loader_manager.h"
#include "java/java_virtual_machine.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/kro_status.h"

extern "C" {
JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1SetUserProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jstring value);
JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetUserProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jobject variant);
JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1DelUserProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jstring value);
JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetSystemProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jobject variant);
JNIEXPORT jint JNICALL Java_com_brenhold_jni_crypto_CkroJNICrypto_encrypt(
    JNIEnv* env, jobject self, jbyteArray data, jobject variant);
JNIEXPORT jint JNICALL Java_com_brenhold_jni_crypto_CkroJNICrypto_decrypt(
    JNIEnv* env, jobject self, jbyteArray data, jobject variant);
}

namespace krodb {

inline constexpr const char* kConfigNativesClass = "com/brenhold/jni/db/CkroJNIDB";
inline constexpr const char* kCipherNativesClass = "com/brenhold/jni/crypto/CkroJNICrypto";

// The natives' tables in registration order.
const JNINativeMethod* ConfigNativeMethods(int* count);
const JNINativeMethod* CipherNativeMethods(int* count);

// Registers the four store natives on com/brenhold/jni/db/CkroJNIDB, found
// through the application's class loader: KRO_E_JNI_ENV without an
// environment, KRO_E_JNI_CLASS when the class cannot be loaded, then as
// RegisterNativeTable.
kroStatus RegisterConfigNatives(const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
                                const Krnl::RefPtr<ClassLoaderManager>& loader);

// Registers a table on an already loaded class: KRO_E_JNI_METHOD when the
// class has no "()V" constructor, KRO_E_UNAVAILABLE when the JVM refuses.
kroStatus RegisterNativeTable(JNIEnv* env, jclass cls, const JNINativeMethod* methods, int count);

}  // namespace krodb
