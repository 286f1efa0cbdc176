/*
 * Builds the test program directory once per process, loads the VM library from it, creates the
 * one VM, and calls static String methods for the tests. The steps run in a fixed order:
 * TestJavaVm loads the library through TestJvmLibrary, which builds the directory first, and the
 * VM's boot class path is relative to that directory, made current there. Each result is held in a
 * function-local static, so later calls return the first result, a failed one included.
 */
#include "tests/java/test_program_dir.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

#include "kernel/runtime/library.h"

namespace fs = std::filesystem;

namespace {

// Set once inside call_once; RemoveDirectory at exit does nothing while it is still empty.
std::string directory;

void RemoveDirectory() {
  std::error_code ignored;
  // Errors go to ignored, so removal at exit never throws.
  if (!directory.empty()) fs::remove_all(directory, ignored);
}

}  // namespace

const std::string& TestProgramDirectory() {
  static std::once_flag made;
  std::call_once(made, [] {
    char name[] = "/tmp/kro-javahost-XXXXXX";
    // mkdtemp replaces the six X's in place with a unique name and creates the directory; the
    // tests cannot go on without it.
    if (::mkdtemp(name) == nullptr) std::abort();
    directory = name;
    // Registered only after directory is set, so the exit handler sees the name.
    std::atexit(RemoveDirectory);
    fs::create_directory_symlink(KRO_TEST_JDK_HOME, directory + "/jvm");
    fs::create_directory(directory + "/extac");
    fs::copy_file(KRO_TEST_ACCESSINIT_JAR, directory + "/extac/kroAccessInit.jar");
    fs::copy_file(KRO_TEST_APP_JAR, directory + "/extac/app.jar");
    // The VM options use ./extac, so the directory must be the current one before the VM is
    // created.
    if (::chdir(directory.c_str()) != 0) std::abort();
  });
  return directory;
}

void* TestJvmLibrary() {
  static void* library = [] {
    TestProgramDirectory();
    return LoadLibraryUtf8((TestProgramDirectory() + "/jvm/lib/server/libjvm.so").c_str());
  }();
  return library;
}

JavaVM* TestJavaVm() {
  static JavaVM* vm = []() -> JavaVM* {
    using Create = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(GetProcAddressChecked(TestJvmLibrary(), "JNI_CreateJavaVM"));
    // Null when the symbol cannot be had; since vm is static, a failed creation is never retried.
    if (create == nullptr) return nullptr;
    std::string classPath = std::string("-Djava.class.path=") + KRO_TEST_SUPPORT_JAR;
    JavaVMOption options[] = {
        {const_cast<char*>("-Xbootclasspath/a:./extac/kroAccessInit.jar"), nullptr},
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
    };
    // Positional: version, option count, options, and ignoreUnrecognized off, so an unknown option
    // fails creation.
    JavaVMInitArgs args{JNI_VERSION_1_2, 4, options, JNI_FALSE};
    JavaVM* created = nullptr;
    void* env = nullptr;
    if (create(&created, &env, &args) != JNI_OK) return nullptr;
    return created;
  }();
  return vm;
}

std::string CallStaticString(JNIEnv* env, jclass cls, const char* method, const char* signature,
                             jobject argument) {
  jmethodID id = env->GetStaticMethodID(cls, method, signature);
  if (id == nullptr) {
    env->ExceptionClear();
    return "";
  }
  // The one-argument call is made only when argument is given, so a no-argument signature gets no
  // extra variadic argument.
  auto result = static_cast<jstring>(argument != nullptr
                                         ? env->CallStaticObjectMethod(cls, id, argument)
                                         : env->CallStaticObjectMethod(cls, id));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return "";
  }
  if (result == nullptr) return "";
  const char* chars = env->GetStringUTFChars(result, nullptr);
  std::string text = chars != nullptr ? chars : "";
  if (chars != nullptr) env->ReleaseStringUTFChars(result, chars);
  // The local reference is dropped so repeated calls do not fill the thread's local frame.
  env->DeleteLocalRef(result);
  return text;
}
