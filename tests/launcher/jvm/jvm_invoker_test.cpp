// The VM thread with the real VM of the program directory ("jvm" a link to
// the system JDK), in a process of its own.
#include "launcher/jvm/jvm_invoker.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "launcher/jvm/jre_preload.h"
#include "launcher/jvm/jvm_options.h"
#include "tests/java/test_program_dir.h"

namespace {

// Sets the four Java variables, then checks that the created VM saw none of them. The variables
// are gone from the process, kro.leak is undefined, and the class path comes from BuildJvmInitArgs
// rather than /nonexistent.
TEST(JvmInvoker, CreatesTheVmWithoutTheJavaVariablesAndPreloadsTheRuntimeLibraries) {
  unsetenv("DISPLAY");
  setenv("JAVA_TOOL_OPTIONS", "-Dkro.leak=tool", 1);
  setenv("_JAVA_OPTIONS", "-Dkro.leak=underscore", 1);
  setenv("CLASSPATH", "/nonexistent", 1);
  setenv("JAVA_HOME", "/nonexistent", 1);
  const std::string& program = TestProgramDirectory();
  void* library = TestJvmLibrary();
  ASSERT_NE(library, nullptr);

  JavaVMInitArgs args{};
  ASSERT_EQ(BuildJvmInitArgs(&args), KRO_OK);
  Krnl::RefPtr<CkroEvent> ready = Krnl::MakeRef<CkroEvent>();
  Krnl::RefPtr<CkroEvent> stop = Krnl::MakeRef<CkroEvent>();
  ASSERT_EQ(ready->Init(), KRO_OK);
  ASSERT_EQ(stop->Init(), KRO_OK);
  auto invoker = std::make_unique<CkroJVMInvokerAC>(ready, stop, library, &args);
  ASSERT_EQ(invoker->Start(), KRO_OK);
  ASSERT_EQ(ready->Wait(), KRO_OK);
  ASSERT_EQ(invoker->GetCreateResult(), KRO_OK);
  JavaVM* vm = invoker->GetCreatedVm();
  ASSERT_NE(vm, nullptr);
  // On success the thread stays alive after signalling ready, until StopAndWait below.
  EXPECT_TRUE(invoker->IsThreadAlive());
  for (const char* name : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "CLASSPATH", "JAVA_HOME"}) {
    EXPECT_EQ(std::getenv(name), nullptr) << name;
  }

  void* found = nullptr;
  // The test thread attaches so it can call into the VM, and it detaches again before the VM
  // thread is stopped.
  ASSERT_EQ(vm->AttachCurrentThread(&found, nullptr), JNI_OK);
  auto* env = static_cast<JNIEnv*>(found);
  jclass system = env->FindClass("java/lang/System");
  ASSERT_NE(system, nullptr);
  // Reads a system property through System.getProperty; the kro.leak check below expects an unset
  // property to give an empty string.
  auto property = [&](const char* name) {
    jstring key = env->NewStringUTF(name);
    std::string value = CallStaticString(env, system, "getProperty",
                                         "(Ljava/lang/String;)Ljava/lang/String;", key);
    env->DeleteLocalRef(key);
    return value;
  };
  EXPECT_EQ(property("kro.leak"), "");
  EXPECT_EQ(property("file.encoding"), "UTF-8");
  EXPECT_EQ(property("java.class.path"),
            "./jvm/lib/ext/dnsns.jar:./jvm/lib/ext/localedata.jar:./jvm/lib/ext/sunjce_provider.jar");

  // The runtime's libraries were asked for by full path, in order; a missing
  // one (the headless runtime has no libjawt.so) ends the preload quietly.
  jclass nativeLib = env->FindClass("com/brenhold/ac/sys/CkroNativeLib");
  ASSERT_NE(nativeLib, nullptr);
  EXPECT_EQ(CallStaticString(env, nativeLib, "requestedPaths", "()Ljava/lang/String;", nullptr),
            program + "/jvm/lib/libawt.so\n" + program + "/jvm/lib/libjawt.so");
  // The preload must leave no Java exception pending, even though one library was missing.
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);

  // One library at a time, with its failures.
  Krnl::RefPtr<kroJNI::CkroJavaEnvironment> holder = Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
  // Wraps the VM that the invoker created so the environment holder can be attached to it, which
  // LoadJreNativeLibrary needs.
  Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine> vmHolder = Krnl::MakeRef<kroJNI::CkroJavaVirtualMachine>();
  vmHolder->SetVM(vm);
  ASSERT_EQ(vmHolder->AttachEnvironment(holder), KRO_OK);
  jclass string = env->FindClass("java/lang/String");
  struct Case {
    const char* name;
    jclass cls;
    const char* library;
    kroStatus status;
  } cases[] = {
      {"no class", nullptr, "awt", KRO_E_INVALID_ARG},
      {"no name", nativeLib, nullptr, KRO_E_INVALID_ARG},
      {"a class without the two methods", string, "awt", KRO_E_JNI_METHOD},
      {"a library that is not there", nativeLib, "kro_no_such_library", KRO_E_FAILED},
      {"a library that is there", nativeLib, "awt", KRO_OK},
  };
  // Each outcome comes back as a status only, and none may leave a Java exception pending on env.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadJreNativeLibrary(c.cls, holder, c.library), c.status);
    EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  }
  // A fresh environment holder that was never attached is rejected like a missing argument.
  EXPECT_EQ(LoadJreNativeLibrary(nativeLib, Krnl::MakeRef<kroJNI::CkroJavaEnvironment>(), "awt"),
            KRO_E_INVALID_ARG);
  // With a null argument the preload reports KRO_E_JNI_CALL, not KRO_E_INVALID_ARG.
  EXPECT_EQ(PreloadAccessibilityLibraries(nullptr), KRO_E_JNI_CALL);
  // The environment holder is dropped and the test thread detached before the VM thread is told to
  // stop.
  holder.Release();
  vm->DetachCurrentThread();

  // At exit the thread leaves its wait and ends.
  EXPECT_EQ(invoker->StopAndWait(), KRO_OK);
  EXPECT_FALSE(invoker->IsThreadAlive());
  // Destroying the invoker must drop its reference to ready, leaving the test's own as the only
  // one.
  invoker.reset();
  EXPECT_EQ(ready.UseCount(), 1);
}

}  // namespace
