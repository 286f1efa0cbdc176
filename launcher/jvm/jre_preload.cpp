/*
 * Loads the runtime libraries named in PreloadLibraryNames into a freshly created VM through
 * static methods of CkroNativeLib. The calling thread is attached to the VM, the class is found
 * once, and for each name mapLibraryName gives the file name that is appended to the current
 * directory plus "jvm/lib/" and handed to load. Each Java exception is cleared and turned into a
 * status, and each local reference is deleted after use.
 */
#include "launcher/jvm/jre_preload.h"

#include <string>

#include "java/jni_exception.h"
#include "platform/files/module_paths.h"

using kroJNI::ClearPendingException;
using kroJNI::DeleteLocal;

const char* const PreloadLibraryNames[KRO_PRELOAD_LIBRARY_COUNT] = {"awt", "jawt"};

namespace {

// The mapped file name of `name`, or KRO_E_FAILED / KRO_E_NO_MEMORY.
kroStatus MapLibraryName(JNIEnv* env, jclass nativeLib, jmethodID mapMethod, const char* name,
                         std::string* out) {
  // NULL here means the allocation failed with an exception pending, which is cleared before
  // returning.
  jstring nameString = env->NewStringUTF(name);
  if (nameString == nullptr) {
    ClearPendingException(env);
    return KRO_E_NO_MEMORY;
  }
  auto mapped = static_cast<jstring>(env->CallStaticObjectMethod(nativeLib, mapMethod, nameString));
  DeleteLocal(env, nameString);
  // The exception is cleared first, so a pending one is cleared even when a result came back;
  // mapped goes to DeleteLocal even when it is NULL.
  if (ClearPendingException(env) || mapped == nullptr) {
    DeleteLocal(env, mapped);
    return KRO_E_FAILED;
  }
  const char* chars = env->GetStringUTFChars(mapped, nullptr);
  if (chars == nullptr) {
    ClearPendingException(env);
    DeleteLocal(env, mapped);
    return KRO_E_FAILED;
  }
  *out = chars;
  env->ReleaseStringUTFChars(mapped, chars);
  DeleteLocal(env, mapped);
  return KRO_OK;
}

}  // namespace

kroStatus LoadJreNativeLibrary(jclass nativeLib,
                               const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
                               const char* name) {
  // The holder is checked before it is dereferenced, so an unset holder gives KRO_E_INVALID_ARG
  // rather than a NULL access.
  JNIEnv* env = environment.IsSet() ? environment->GetEnv() : nullptr;
  if (nativeLib == nullptr || env == nullptr || name == nullptr) return KRO_E_INVALID_ARG;

  jmethodID mapMethod = nullptr;
  jmethodID loadMethod = nullptr;
  if (environment->GetStaticMethod(nativeLib, "mapLibraryName",
                                   "(Ljava/lang/String;)Ljava/lang/String;", &mapMethod) != KRO_OK ||
      environment->GetStaticMethod(nativeLib, "load", "(Ljava/lang/String;)V", &loadMethod) !=
          KRO_OK) {
    return KRO_E_JNI_METHOD;
  }

  std::string path;
  // Relative to the current directory, which the launcher has made the program directory; an empty
  // result means it could not be read.
  GetCurrentDirUtf8(&path);
  if (path.empty()) return KRO_E_FAILED;
  path += "/";
  path += KRO_JRE_LIBRARY_DIR;

  std::string fileName;
  kroStatus status = MapLibraryName(env, nativeLib, mapMethod, name, &fileName);
  if (status != KRO_OK) return status;
  // A mapped name such as "libawt.so" makes the path current directory + "/jvm/lib/libawt.so".
  path += fileName;

  jstring pathString = env->NewStringUTF(path.c_str());
  if (pathString == nullptr) {
    ClearPendingException(env);
    return KRO_E_NO_MEMORY;
  }
  env->CallStaticVoidMethod(nativeLib, loadMethod, pathString);
  DeleteLocal(env, pathString);
  return ClearPendingException(env) ? KRO_E_FAILED : KRO_OK;
}

kroStatus PreloadAccessibilityLibraries(JavaVM* vm) {
  if (vm == nullptr) return KRO_E_JNI_CALL;
  // Both holders are reference-counted locals that go when this function returns, on every path.
  Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine> vmHolder =
      Krnl::MakeRef<kroJNI::CkroJavaVirtualMachine>();
  Krnl::RefPtr<kroJNI::CkroJavaEnvironment> environment =
      Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
  vmHolder->SetVM(vm);
  // Attaches the calling thread to get the JNIEnv that every later call uses.
  if (vmHolder->AttachEnvironment(environment) != KRO_OK) return KRO_E_JNI_ENV;

  jclass nativeLib = nullptr;
  if (environment->FindClass(KRO_NATIVE_LIB_CLASS, &nativeLib) != KRO_OK) return KRO_E_JNI_CLASS;
  kroStatus status = KRO_OK;
  for (const char* name : PreloadLibraryNames) {
    // status keeps the first failure, and the libraries after it are not tried.
    status = LoadJreNativeLibrary(nativeLib, environment, name);
    if (status != KRO_OK) break;
  }
  // The class reference is deleted whether the loop ended in success or in failure.
  DeleteLocal(environment->GetEnv(), nativeLib);
  return status;
}
