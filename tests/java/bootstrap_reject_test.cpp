// A bootstrap whose archive the loader refuses, in a process of its own.
#include "java/class_loader_manager.h"

#include <gtest/gtest.h>

#include "tests/java/test_program_dir.h"

namespace {

TEST(BootstrapRejected, ArchiveRefusedEndsWithUnavailableAndNoPendingException) {
  JavaVM* vm = TestJavaVm();
  ASSERT_NE(vm, nullptr);
  void* found = nullptr;
  ASSERT_EQ(vm->AttachCurrentThread(&found, nullptr), JNI_OK);
  auto* env = static_cast<JNIEnv*>(found);

  Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine> holder = Krnl::MakeRef<kroJNI::CkroJavaVirtualMachine>();
  holder->SetVM(vm);
  std::list<std::string> names = {"app.jar", "missing.jar"};
  EXPECT_EQ(StartClassLoader(holder, names, nullptr), KRO_E_UNAVAILABLE);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  EXPECT_EQ(ProcessClassLoaderManager()->GetLoader(), nullptr);
  EXPECT_EQ(GetStartupProcessEnvironment(), nullptr);

  // The classes were defined all the same; a new attempt cannot define them
  // again and is refused too.
  EXPECT_NE(env->FindClass("com/brenhold/cls/AESSecuredClassLoader"), nullptr);
  names = {"app.jar"};
  EXPECT_EQ(StartClassLoader(holder, names, nullptr), KRO_E_UNAVAILABLE);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
}

}  // namespace
