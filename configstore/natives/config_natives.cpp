/*
 * Implements the Java natives of the settings store and of the per-user cipher, along with the
 * tables that register them. The four store natives go through WriteProperty or ReadProperty:
 * these turn the Java strings into UTF-8, call one krodb property function and, for reads, put the
 * result into a CkroVariant. The two cipher natives go through Transform, which derives the key
 * and IV, runs the cipher and wipes every buffer. Each native returns its kroStatus cast to jint.
 */
#include "configstore/natives/config_natives.h"

#include <string>
#include <vector>

#include "configstore/natives/java_values.h"
#include "configstore/natives/user_cipher.h"
#include "configstore/store/persistent_manager.h"
#include "java/jni_exception.h"
#include "java/native_registration.h"

namespace {

using krodb::ReadJavaString;

// The Java side receives the kroStatus numbers unchanged, as an int.
jint AsJava(kroStatus status) { return static_cast<jint>(status); }

// Section, name and (optionally) value as UTF-8.
kroStatus ReadTexts(JNIEnv* env, jstring section, jstring name, jstring value, std::string* s,
                    std::string* n, std::string* v) {
  // Each read runs only if the one before it succeeded, so the first failing string decides the
  // status. A null v skips the value entirely, which the read natives use.
  kroStatus status = ReadJavaString(env, section, s);
  if (status == KRO_OK) status = ReadJavaString(env, name, n);
  if (status == KRO_OK && v != nullptr) status = ReadJavaString(env, value, v);
  return status;
}

using Writer = kroStatus (*)(const std::string&, const std::string&, const std::string&);
using Reader = kroStatus (*)(const std::string&, const std::string&, std::string*);

jint WriteProperty(Writer op, JNIEnv* env, jobject self, jstring section, jstring name,
                   jstring value) {
  // Every handle is checked here, before any JNI call, because ReadJavaString and the store would
  // otherwise see null jstrings.
  if (env == nullptr || self == nullptr || section == nullptr || name == nullptr ||
      value == nullptr) {
    return AsJava(KRO_E_INVALID_ARG);
  }
  std::string s, n, v;
  const kroStatus status = ReadTexts(env, section, name, value, &s, &n, &v);
  // The store operation runs only when all three strings converted, and its status is returned as
  // it is.
  return AsJava(status != KRO_OK ? status : op(s, n, v));
}

// A read checks for a variant rather than a value string, because the found value is returned
// through the variant.
jint ReadProperty(Reader op, JNIEnv* env, jobject self, jstring section, jstring name,
                  jobject variant) {
  if (env == nullptr || self == nullptr || section == nullptr || name == nullptr ||
      variant == nullptr) {
    return AsJava(KRO_E_INVALID_ARG);
  }
  std::string s, n, value;
  kroStatus status = ReadTexts(env, section, name, nullptr, &s, &n, nullptr);
  if (status == KRO_OK) status = op(s, n, &value);
  // An empty stored value makes WriteVariantBytes return KRO_E_INVALID_ARG, so that read reports
  // failure even though a row was found.
  if (status == KRO_OK) status = krodb::WriteVariantBytes(env, value, variant);
  return AsJava(status);
}

jint Transform(bool encrypt, JNIEnv* env, jobject self, jbyteArray data, jobject variant) {
  if (env == nullptr || self == nullptr || data == nullptr || variant == nullptr) {
    return AsJava(KRO_E_INVALID_ARG);
  }
  std::vector<unsigned char> key, iv, input;
  std::string output;
  // The key and IV come from the current identity on every call and live only in these local
  // vectors.
  kroStatus status = krodb::DeriveUserCipherKey(&key);
  if (status == KRO_OK) status = krodb::DeriveUserCipherIv(&iv);
  if (status == KRO_OK) status = krodb::ReadJavaByteArray(env, self, data, &input);
  if (status == KRO_OK) status = krodb::UserCipherTransform(encrypt, key, iv, input, &output);
  if (status == KRO_OK) status = krodb::WriteVariantBytes(env, output, variant);
  // The wipes run on every path, success or failure, so key, IV, plaintext and ciphertext are
  // overwritten before the vectors and string free their memory.
  krodb::SecureWipe(&key);
  krodb::SecureWipe(&iv);
  krodb::SecureWipe(&input);
  krodb::SecureWipe(&output);
  return AsJava(status);
}

// The names and signatures are writable arrays because the name and signature fields of
// JNINativeMethod are declared as char* in jni.h.
char kSetName[] = "KRO_SetUserProperty";
char kGetName[] = "KRO_GetUserProperty";
char kDelName[] = "KRO_DelUserProperty";
char kSysName[] = "KRO_GetSystemProperty";
char kWriteSig[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I";
char kReadSig[] = "(Ljava/lang/String;Ljava/lang/String;Lcom/brenhold/converters/CkroVariant;)I";
char kEncryptName[] = "encrypt";
char kDecryptName[] = "decrypt";
char kCipherSig[] = "([BLcom/brenhold/converters/CkroVariant;)I";

// The table order is the registration order that ConfigNativeMethods reports. Set and Del share
// the write signature, and Get and GetSystem share the read signature.
const JNINativeMethod kConfigMethods[] = {
    {kSetName, kWriteSig,
     reinterpret_cast<void*>(&Java_com_brenhold_jni_db_CkroJNIDB_KRO_1SetUserProperty)},
    {kGetName, kReadSig,
     reinterpret_cast<void*>(&Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetUserProperty)},
    {kDelName, kWriteSig,
     reinterpret_cast<void*>(&Java_com_brenhold_jni_db_CkroJNIDB_KRO_1DelUserProperty)},
    {kSysName, kReadSig,
     reinterpret_cast<void*>(&Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetSystemProperty)},
};

const JNINativeMethod kCipherMethods[] = {
    {kEncryptName, kCipherSig,
     reinterpret_cast<void*>(&Java_com_brenhold_jni_crypto_CkroJNICrypto_encrypt)},
    {kDecryptName, kCipherSig,
     reinterpret_cast<void*>(&Java_com_brenhold_jni_crypto_CkroJNICrypto_decrypt)},
};

}  // namespace

extern "C" {

// Under JNI name mangling, "_1" stands for an underscore in the Java method name, so this symbol
// binds CkroJNIDB.KRO_SetUserProperty.
JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1SetUserProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jstring value) {
  return WriteProperty(&krodb::SetUserProperty, env, self, section, name, value);
}

JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetUserProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jobject variant) {
  return ReadProperty(&krodb::GetUserProperty, env, self, section, name, variant);
}

JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1DelUserProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jstring value) {
  return WriteProperty(&krodb::DelUserProperty, env, self, section, name, value);
}

JNIEXPORT jint JNICALL Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetSystemProperty(
    JNIEnv* env, jobject self, jstring section, jstring name, jobject variant) {
  return ReadProperty(&krodb::GetSystemProperty, env, self, section, name, variant);
}

JNIEXPORT jint JNICALL Java_com_brenhold_jni_crypto_CkroJNICrypto_encrypt(
    JNIEnv* env, jobject self, jbyteArray data, jobject variant) {
  return Transform(true, env, self, data, variant);
}

JNIEXPORT jint JNICALL Java_com_brenhold_jni_crypto_CkroJNICrypto_decrypt(
    JNIEnv* env, jobject self, jbyteArray data, jobject variant) {
  return Transform(false, env, self, data, variant);
}

}  // extern "C"

namespace krodb {

const JNINativeMethod* ConfigNativeMethods(int* count) {
  // std::size takes the count from the array itself, so adding an entry to kConfigMethods also
  // updates count.
  if (count != nullptr) *count = static_cast<int>(std::size(kConfigMethods));
  return kConfigMethods;
}

const JNINativeMethod* CipherNativeMethods(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kCipherMethods));
  return kCipherMethods;
}

kroStatus RegisterConfigNatives(const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
                                const Krnl::RefPtr<ClassLoaderManager>& loader) {
  // The environment is checked before the class loader, so a missing JNIEnv is reported as
  // KRO_E_JNI_ENV even when the loader is also missing.
  if (!environment || environment->GetEnv() == nullptr) return KRO_E_JNI_ENV;
  jclass cls = nullptr;
  // A loader that reports KRO_OK but gives no class is treated the same as a failed load.
  if (!loader || loader->LoadClass(kConfigNativesClass, &cls) != KRO_OK || cls == nullptr) {
    return KRO_E_JNI_CLASS;
  }
  int count = 0;
  const JNINativeMethod* methods = ConfigNativeMethods(&count);
  return RegisterNativeTable(environment->GetEnv(), cls, methods, count);
}

kroStatus RegisterNativeTable(JNIEnv* env, jclass cls, const JNINativeMethod* methods, int count) {
  if (env == nullptr) return KRO_E_JNI_ENV;
  if (cls == nullptr) return KRO_E_JNI_CLASS;
  // GetMethodID leaves a NoSuchMethodError pending when there is no "()V" constructor. It is
  // cleared here so that later JNI calls on this thread remain valid.
  if (env->GetMethodID(cls, "<init>", "()V") == nullptr) {
    kroJNI::ClearPendingException(env);
    return KRO_E_JNI_METHOD;
  }
  // RegisterNativeMethods only reports success or failure, so every refusal by the JVM becomes
  // KRO_E_UNAVAILABLE.
  return kroJNI::RegisterNativeMethods(env, cls, methods, count) ? KRO_OK : KRO_E_UNAVAILABLE;
}

}  // namespace krodb
