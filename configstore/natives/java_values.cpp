/*
 * Copies data between Java objects and C++ buffers for the natives: Java strings become UTF-8
 * texts, Java byte arrays become byte vectors, and byte results are written into a CkroVariant's
 * "type" and "byteData" fields. Each function clears the JNI exception it checks for before it
 * returns a status.
 */
#include "configstore/natives/java_values.h"

#include <new>

#include "java/jni_exception.h"
#include "platform/text/utf16.h"

namespace krodb {

kroStatus WriteVariantBytes(JNIEnv* env, const std::string& bytes, jobject variant) {
  // The length check below keeps the size within jsize, the signed 32-bit length that NewByteArray
  // takes.
  if (env == nullptr || bytes.empty() || variant == nullptr) return KRO_E_INVALID_ARG;
  if (bytes.size() > 0x7FFFFFFFu) return KRO_E_BAD_LENGTH;
  jclass cls = env->GetObjectClass(variant);
  if (cls == nullptr) return KRO_OK;
  jfieldID typeField = env->GetFieldID(cls, "type", "J");
  // The second lookup runs only if the first one succeeded, because a failed GetFieldID leaves an
  // exception pending.
  jfieldID dataField = typeField != nullptr ? env->GetFieldID(cls, "byteData", "[B") : nullptr;
  // The class reference is released as soon as the field IDs are known, because field IDs stay
  // valid without it.
  env->DeleteLocalRef(cls);
  if (typeField == nullptr || dataField == nullptr) {
    kroJNI::ClearPendingException(env);
    return KRO_E_JNI_FIELD;
  }
  const jsize length = static_cast<jsize>(bytes.size());
  jbyteArray array = env->NewByteArray(length);
  if (array == nullptr) {
    kroJNI::ClearPendingException(env);
    return KRO_E_NO_MEMORY;
  }
  env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(bytes.data()));
  // The fields are set only after the array is built and filled, so a failed allocation leaves the
  // variant untouched.
  env->SetLongField(variant, typeField, 2);
  env->SetObjectField(variant, dataField, array);
  // The variant's field now holds the array, so only the local reference is released here.
  env->DeleteLocalRef(array);
  return KRO_OK;
}

kroStatus ReadJavaByteArray(JNIEnv* env, jobject object, jbyteArray array,
                            std::vector<unsigned char>* out) {
  if (env == nullptr || object == nullptr || array == nullptr || out == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  const jsize length = env->GetArrayLength(array);
  // A zero or negative length is refused, which means an empty input to the cipher natives fails
  // here.
  if (length <= 0) return KRO_E_BAD_LENGTH;
  jbyte* elements = env->GetByteArrayElements(array, nullptr);
  if (elements == nullptr) {
    kroJNI::ClearPendingException(env);
    return KRO_E_NOT_INITIALISED;
  }
  kroStatus status = KRO_OK;
  try {
    out->assign(static_cast<size_t>(length), 0);
    for (jsize i = 0; i < length; ++i) (*out)[i] = static_cast<unsigned char>(elements[i]);
  } catch (const std::bad_alloc&) {
    status = KRO_E_NO_MEMORY;
  }
  // JNI_ABORT releases the elements without copying them back, because they were only read.
  env->ReleaseByteArrayElements(array, elements, JNI_ABORT);
  return status;
}

kroStatus ReadJavaString(JNIEnv* env, jstring text, std::string* out) {
  if (env == nullptr || text == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  const jsize length = env->GetStringLength(text);
  // One extra zero unit ends the buffer so that WideToUtf8 can find its end.
  std::vector<char16_t> units(static_cast<size_t>(length) + 1, u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  // GetStringRegion reports failure only through a pending exception, so the status comes from
  // clearing it.
  if (kroJNI::ClearPendingException(env)) return KRO_E_NOT_INITIALISED;
  for (jsize i = 0; i < length; ++i) {
    // An embedded U+0000 would cut the text short at the conversion, so such a string is refused
    // as a whole.
    if (units[i] == u'\0') return KRO_E_INVALID_ARG;
  }
  return WideToUtf8(units.data(), out) ? KRO_OK : KRO_E_NOT_INITIALISED;
}

}  // namespace krodb
