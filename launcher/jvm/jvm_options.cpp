/*
 * Builds the Java VM start arguments from a fixed table of option texts. The JavaVMOption array
 * that points at those texts is built once per process on first use, and every caller of
 * BuildJvmInitArgs gets that same array.
 */
#include "launcher/jvm/jvm_options.h"

#include <cstdlib>
#include <mutex>

// The option array points straight at these literals without copying them, so they must stay
// static. The order here is the order in which the VM receives them.
const char* const JvmOptionList[KRO_JVM_OPTION_COUNT] = {
    "-Xmx128m",
    "-Djava.endorsed.dirs=",
    "-Djava.ext.dirs=",
    "-Djava.library.path=",
    "-Xbootclasspath/a:./extac/kroAccessInit.jar",
    "-Djava.class.path=./jvm/lib/ext/dnsns.jar:./jvm/lib/ext/localedata.jar:./jvm/lib/ext/sunjce_provider.jar",
    "-Xrs",
    "-Dfile.encoding=UTF-8",
    "-XX:+DisableAttachMechanism",
    "-XX:ErrorFile=",
    "-XX:-TraceClassLoading",
    "-XX:-TraceClassLoadingPreorder",
    "-XX:-TraceClassResolution",
    "-XX:-TraceClassUnloading",
    "-XX:+UnlockDiagnosticVMOptions",
    "-XX:LogFile=",
};

namespace {

JavaVMOption* OptionArray() {
  static JavaVMOption* options = nullptr;
  static std::once_flag built;
  // call_once makes concurrent first callers wait for a single build. If malloc fails, the lambda
  // still returns normally, so the flag counts as done and every later call also returns null
  // without retrying.
  std::call_once(built, [] {
    auto* array = static_cast<JavaVMOption*>(std::malloc(sizeof(JavaVMOption) * KRO_JVM_OPTION_COUNT));
    if (array == nullptr) return;
    for (size_t i = 0; i < KRO_JVM_OPTION_COUNT; ++i) {
      // optionString is a non-const char* in the JNI struct, but the texts themselves are
      // read-only literals.
      array[i].optionString = const_cast<char*>(JvmOptionList[i]);
      array[i].extraInfo = nullptr;
    }
    options = array;
  });
  return options;
}

}  // namespace

kroStatus BuildJvmInitArgs(JavaVMInitArgs* args) {
  if (args == nullptr) return KRO_E_INVALID_ARG;
  JavaVMOption* options = OptionArray();
  if (options == nullptr) return KRO_E_NO_MEMORY;
  // This is the JNI 1.2 version number, the value of JNI_VERSION_1_2.
  args->version = 0x00010002;
  args->nOptions = static_cast<jint>(KRO_JVM_OPTION_COUNT);
  args->options = options;
  // Lets the VM skip non-standard options it does not recognise instead of failing creation.
  args->ignoreUnrecognized = JNI_TRUE;
  return KRO_OK;
}
