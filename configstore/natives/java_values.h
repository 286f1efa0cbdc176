// Moving bytes and texts between Java objects and the natives.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "kernel/runtime/kro_status.h"

namespace krodb {

// Sets `type` (J) to 2 and `byteData` ([B) of a CkroVariant to a new array
// of `bytes`. Empty bytes or no variant: KRO_E_INVALID_ARG; a variant whose
// class lacks a field: KRO_E_JNI_FIELD with nothing written.
kroStatus WriteVariantBytes(JNIEnv* env, const std::string& bytes, jobject variant);
// Copies a Java byte array; an empty array is KRO_E_BAD_LENGTH.
kroStatus ReadJavaByteArray(JNIEnv* env, jobject object, jbyteArray array,
                            std::vector<unsigned char>* out);
// The UTF-8 form of a Java string, converted from its UTF-16 characters (not
// the JVM's modified UTF-8). A string holding U+0000 is KRO_E_INVALID_ARG:
// the texts of the store end at the first zero.
kroStatus ReadJavaString(JNIEnv* env, jstring text, std::string* out);

}  // namespace krodb
