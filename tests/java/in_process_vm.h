// A real Java VM in the test process (one per process, as the JVM allows),
// for the tests of natives and of code that calls into Java.
#pragma once

#include <jni.h>

#include <string>

namespace kro_test {

// Creates the process's VM with `classPath` and -Xrs (the test runner keeps
// its signals); NULL when the VM could not be created.
inline JavaVM* CreateInProcessVm(const std::string& classPath, JNIEnv** env) {
  std::string option = "-Djava.class.path=" + classPath;
  JavaVMOption options[] = {{const_cast<char*>(option.c_str()), nullptr},
                            {const_cast<char*>("-Xrs"), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  JavaVM* vm = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(env), &args) != JNI_OK) return nullptr;
  return vm;
}

// The calling thread's environment, attached when it was not.
inline JNIEnv* AttachedEnv(JavaVM* vm) {
  JNIEnv* env = nullptr;
  vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
  return env;
}

}  // namespace kro_test
