// A program directory for the Java tests, made once per process and made
// the current directory: "jvm" a symbolic link to the build's JDK,
// "extac/kroAccessInit.jar" and "extac/app.jar" the test archives.
// Removed when the process ends.
#pragma once

#include <jni.h>
#include <string>

const std::string& TestProgramDirectory();

// The VM library of the program directory, loaded once.
void* TestJvmLibrary();

// A VM created once per process from the program directory's library, with
// the test archives on the boot and class paths. NULL when it cannot be had.
JavaVM* TestJavaVm();

// Calls a static method that returns a String; "" on any failure (the
// exception is cleared). `argument` may be NULL for "()Ljava/lang/String;".
std::string CallStaticString(JNIEnv* env, jclass cls, const char* method, const char* signature,
                             jobject argument);
