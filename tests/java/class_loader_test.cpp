// The bridge and the class loader on a real VM (one per process). The
// bootstrap runs once per process; tests that need it call Bootstrapped().
#include "java/class_loader_manager.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "tests/java/test_program_dir.h"

namespace {

using kroJNI::CkroJavaEnvironment;
using kroJNI::CkroJavaVirtualMachine;

// Each call makes a fresh holder set to the one process VM, so tests share the VM but never a
// holder.
Krnl::RefPtr<CkroJavaVirtualMachine> VmHolder() {
  Krnl::RefPtr<CkroJavaVirtualMachine> holder = Krnl::MakeRef<CkroJavaVirtualMachine>();
  holder->SetVM(TestJavaVm());
  return holder;
}

// Unlike AttachForGood, this never attaches: it is null for an unattached thread, which is how the
// thread tests check attachment before and after a call.
JNIEnv* ThreadEnv() {
  void* env = nullptr;
  if (TestJavaVm()->GetEnv(&env, JNI_VERSION_1_2) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

// Attaches the calling thread for the rest of the process (the gtest thread).
JNIEnv* AttachForGood() {
  void* env = nullptr;
  if (TestJavaVm()->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

// Wraps each path in an ArchiveEntry whose second member is value-initialised; the list keeps the
// given order.
ArchiveList Archives(std::initializer_list<std::string> paths) {
  ArchiveList list;
  for (const std::string& path : paths) list.push_back(Krnl::MakeRef<ArchiveEntry>(ArchiveEntry{path, {}}));
  return list;
}

// The process's manager, bootstrapped over extac/app.jar by StartClassLoader.
ClassLoaderManager* Bootstrapped() {
  // A function-local static: the lambda runs on the first call only, so StartClassLoader runs once
  // per process however many tests call Bootstrapped, and later calls see the first status.
  static kroStatus status = [] {
    std::list<std::string> names = {"app.jar"};
    return StartClassLoader(VmHolder(), names, nullptr);
  }();
  // Checked on every call, so each test that needs the bootstrap fails on its own when the one
  // attempt did not succeed.
  EXPECT_EQ(status, KRO_OK);
  return ProcessClassLoaderManager().Get();
}

class JavaVmTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test below runs without a VM.
    if (TestJavaVm() == nullptr) GTEST_FAIL() << "no Java VM";
  }
};

// A default-constructed manager has no loader, so LoadClass answers KRO_E_UNAVAILABLE before it
// looks at its arguments, null ones included.
TEST(ClassLoaderNoVm, LoadClassBeforeTheLoaderExists) {
  ClassLoaderManager manager;
  jclass cls = nullptr;
  EXPECT_EQ(manager.LoadClass("com/brenhold/app/Probe", &cls), KRO_E_UNAVAILABLE);
  EXPECT_EQ(manager.LoadClass(nullptr, nullptr), KRO_E_UNAVAILABLE);
  EXPECT_EQ(cls, nullptr);
}

// A bridge whose VM was never set: SetVM refuses null, an environment it cannot attach gives
// KRO_E_DECODE, and so do lookups through that environment; a null class is refused as an invalid
// argument.
TEST(JavaBridgeNoVm, RefusedArguments) {
  CkroJavaVirtualMachine vm;
  EXPECT_EQ(vm.SetVM(nullptr), KRO_E_INVALID_ARG);
  Krnl::RefPtr<CkroJavaEnvironment> env = Krnl::MakeRef<CkroJavaEnvironment>();
  EXPECT_EQ(vm.AttachEnvironment(env), KRO_E_DECODE);
  jclass cls = nullptr;
  EXPECT_EQ(env->FindClass("java/lang/String", &cls), KRO_E_DECODE);
  jmethodID id = nullptr;
  EXPECT_EQ(env->GetStaticMethod(nullptr, "x", "()V", &id), KRO_E_INVALID_ARG);
}

// The gtest thread is attached for good, so env stays valid for the direct JNI calls below.
TEST_F(JavaVmTest, BootstrapDefinesTheClassesInTheBootLoaderAndMakesLoaderAndProxy) {
  JNIEnv* env = AttachForGood();
  ASSERT_NE(env, nullptr);
  ClassLoaderManager* manager = Bootstrapped();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetLoader(), nullptr);
  ASSERT_NE(manager->GetProxy(), nullptr);
  ASSERT_EQ(manager->GetArchives().size(), 1u);
  EXPECT_TRUE(manager->GetArchives().front()->path.ends_with("/tests/java/extac/app.jar"))
      << manager->GetArchives().front()->path;

  jclass probe = env->FindClass("com/brenhold/test/LoaderProbe");
  ASSERT_NE(probe, nullptr);
  jclass secure = env->FindClass("com/brenhold/cls/SecureClassLoader");
  ASSERT_NE(secure, nullptr);
  // LoaderProbe.loaderOf answers "boot" here: the bootstrap classes are defined in the boot
  // loader, not in the application's.
  EXPECT_EQ(CallStaticString(env, probe, "loaderOf", "(Ljava/lang/Class;)Ljava/lang/String;", secure),
            "boot");

  // The proxy holds the loader.
  jclass proxyClass = nullptr;
  // Loaded through the manager rather than FindClass; getLoader must give back the very object the
  // manager holds as its loader.
  ASSERT_EQ(manager->LoadClass("com/brenhold/cls/ClassLoaderProxy", &proxyClass), KRO_OK);
  jmethodID getLoader = env->GetMethodID(proxyClass, "getLoader", "()Lcom/brenhold/cls/SecureClassLoader;");
  ASSERT_NE(getLoader, nullptr);
  jobject held = env->CallObjectMethod(manager->GetProxy(), getLoader);
  EXPECT_TRUE(env->IsSameObject(held, manager->GetLoader()));

  // The natives are registered: no UnsatisfiedLinkError.
  jclass logNative = env->FindClass("com/brenhold/cls/LogNative");
  ASSERT_NE(logNative, nullptr);
  jmethodID available = env->GetStaticMethodID(logNative, "logNativeAvailable", "()Z");
  ASSERT_NE(available, nullptr);
  // A pending exception here would mean the native was not bound; the value the call returns is
  // expected to be JNI_FALSE.
  EXPECT_EQ(env->CallStaticBooleanMethod(logNative, available), JNI_FALSE);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
}

TEST_F(JavaVmTest, SecondBootstrapIsRefused) {
  ASSERT_NE(Bootstrapped(), nullptr);
  ClassLoaderManager second;
  // A second manager is refused even with a different archive list and gets no loader; the
  // bootstrapped one refuses a repeat too, even with an empty list.
  EXPECT_EQ(second.Bootstrap(VmHolder(), Archives({"/nonexistent.jar"})), KRO_E_UNAVAILABLE);
  EXPECT_EQ(second.GetLoader(), nullptr);
  EXPECT_EQ(Bootstrapped()->Bootstrap(VmHolder(), {}), KRO_E_UNAVAILABLE);
}

TEST_F(JavaVmTest, LoadClassThroughTheApplicationLoader) {
  JNIEnv* env = AttachForGood();
  ClassLoaderManager* manager = Bootstrapped();
  jclass probe = env->FindClass("com/brenhold/test/LoaderProbe");
  ASSERT_NE(probe, nullptr);
  // Names in slash or dot form load alike; loader is what LoaderProbe.loaderOf reports for the
  // class found, and null where loading must fail.
  struct Case {
    const char* name;
    kroStatus status;
    const char* loader;
  } cases[] = {
      {"com/brenhold/app/Probe", KRO_OK, "com.brenhold.cls.AESSecuredClassLoader"},
      {"com.brenhold.app.Probe", KRO_OK, "com.brenhold.cls.AESSecuredClassLoader"},
      {"java/lang/String", KRO_OK, "boot"},
      {"com/brenhold/cls/LogNative", KRO_OK, "boot"},
      {"com/brenhold/app/Missing", KRO_E_FAILED, nullptr},
      {"", KRO_E_FAILED, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jclass cls = nullptr;
    EXPECT_EQ(manager->LoadClass(c.name, &cls), c.status);
    // No case leaves a Java exception pending, failures included.
    EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
    if (c.loader != nullptr) {
      ASSERT_NE(cls, nullptr);
      EXPECT_EQ(CallStaticString(env, probe, "loaderOf", "(Ljava/lang/Class;)Ljava/lang/String;", cls),
                c.loader);
    }
  }
  jclass cls = nullptr;
  // With a loader in place, a null name or a null output gives KRO_E_DECODE, where the loader-less
  // manager answered KRO_E_UNAVAILABLE.
  EXPECT_EQ(manager->LoadClass(nullptr, &cls), KRO_E_DECODE);
  EXPECT_EQ(manager->LoadClass("java/lang/String", nullptr), KRO_E_DECODE);
}

TEST_F(JavaVmTest, LoaderThatReturnsNullThrowsOrRefusesArchives) {
  JNIEnv* env = AttachForGood();
  ASSERT_NE(Bootstrapped(), nullptr);  // the loader's supertype is a bootstrap class
  Krnl::RefPtr<CkroJavaEnvironment> environment = Krnl::MakeRef<CkroJavaEnvironment>();
  Krnl::RefPtr<CkroJavaVirtualMachine> vm = VmHolder();
  ASSERT_EQ(vm->AttachEnvironment(environment), KRO_OK);
  jclass scripted = nullptr;
  ASSERT_EQ(environment->FindClass("com/brenhold/test/ScriptedLoader", &scripted), KRO_OK);

  ClassLoaderManager manager;
  manager.SetVirtualMachine(vm);
  // ScriptedLoader takes the place of the application loader; the results below show a null answer
  // mapped to KRO_E_NO_VALUE and a thrown one to KRO_E_FAILED.
  ASSERT_EQ(manager.CreateLoader(scripted, environment, Archives({"a.jar", "b.jar"})), KRO_OK);
  jclass cls = nullptr;
  EXPECT_EQ(manager.LoadClass("null/Anything", &cls), KRO_E_NO_VALUE);
  EXPECT_EQ(manager.LoadClass("throw/Anything", &cls), KRO_E_FAILED);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  EXPECT_EQ(manager.LoadClass("java/lang/Object", &cls), KRO_OK);

  // An archive the loader refuses: its exception is cleared.
  ClassLoaderManager refusing;
  // One refused archive fails the whole CreateLoader and leaves the manager without a loader.
  EXPECT_EQ(refusing.CreateLoader(scripted, environment, Archives({"a.jar", "reject.jar"})),
            KRO_E_UNAVAILABLE);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  EXPECT_EQ(refusing.GetLoader(), nullptr);

  // The application loader itself throws for an archive that is not there.
  jclass real = nullptr;
  ASSERT_EQ(environment->FindClass(KRO_CLASS_LOADER_CLASS, &real), KRO_OK);
  ClassLoaderManager missing;
  // An absolute path under the program directory to a file that is never created there.
  EXPECT_EQ(missing.CreateLoader(real, environment, Archives({TestProgramDirectory() + "/extac/none.jar"})),
            KRO_E_UNAVAILABLE);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);

  // A class without the loader's methods.
  jclass string = nullptr;
  ASSERT_EQ(environment->FindClass("java/lang/String", &string), KRO_OK);
  // missing is reused after its own failed CreateLoader; a class lacking the loader's methods is
  // refused without leaving an exception pending.
  EXPECT_EQ(missing.CreateLoader(string, environment, {}), KRO_E_UNAVAILABLE);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
}

// Entries stored encrypted are read only with the key the application hands
// to the loader at run time; the loader carries none.
TEST_F(JavaVmTest, EncryptedClassesNeedTheKeyGivenAtRunTime) {
  JNIEnv* env = AttachForGood();
  ASSERT_NE(Bootstrapped(), nullptr);
  Krnl::RefPtr<CkroJavaEnvironment> environment = Krnl::MakeRef<CkroJavaEnvironment>();
  Krnl::RefPtr<CkroJavaVirtualMachine> vm = VmHolder();
  ASSERT_EQ(vm->AttachEnvironment(environment), KRO_OK);
  jclass loaderClass = nullptr;
  ASSERT_EQ(environment->FindClass(KRO_CLASS_LOADER_CLASS, &loaderClass), KRO_OK);
  ClassLoaderManager manager;
  manager.SetVirtualMachine(vm);
  // The loader is created over the encrypted archive without any key.
  ASSERT_EQ(manager.CreateLoader(loaderClass, environment, Archives({KRO_TEST_SECRET_JAR})), KRO_OK);

  // setKey is called straight on the manager's loader object through JNI, not through the manager.
  jmethodID setKey = env->GetMethodID(loaderClass, "setKey", "([B)V");
  ASSERT_NE(setKey, nullptr);
  auto giveKey = [&](const std::string& hex) {
    std::string bytes;
    // Two hex digits per byte; the i + 1 bound drops an odd trailing digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
    env->CallVoidMethod(manager.GetLoader(), setKey, array);
    EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
    env->DeleteLocalRef(array);
  };

  jclass hidden = nullptr;
  // Loading fails without a key and again with a wrong one, leaving no exception pending; only
  // KRO_TEST_SECRET_KEY lets the class load.
  EXPECT_EQ(manager.LoadClass("com/brenhold/secret/Hidden", &hidden), KRO_E_FAILED);
  giveKey("ffeeddccbbaa99887766554433221100");
  EXPECT_EQ(manager.LoadClass("com/brenhold/secret/Hidden", &hidden), KRO_E_FAILED);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  giveKey(KRO_TEST_SECRET_KEY);
  ASSERT_EQ(manager.LoadClass("com/brenhold/secret/Hidden", &hidden), KRO_OK);
  EXPECT_EQ(CallStaticString(env, hidden, "greeting", "()Ljava/lang/String;", nullptr), "decrypted");
}

// The worker attaches itself first, so each AttachEnvironment reuses its JNIEnv and reports that
// it did not attach; releasing each holder at the end of its iteration leaves the thread attached.
TEST_F(JavaVmTest, AThreadAttachedBeforeStaysAttached) {
  ClassLoaderManager* manager = Bootstrapped();
  std::thread worker([manager] {
    JNIEnv* env = AttachForGood();
    ASSERT_NE(env, nullptr);
    Krnl::RefPtr<CkroJavaVirtualMachine> vm = VmHolder();
    for (int i = 0; i < 3; ++i) {
      Krnl::RefPtr<CkroJavaEnvironment> holder = Krnl::MakeRef<CkroJavaEnvironment>();
      ASSERT_EQ(vm->AttachEnvironment(holder), KRO_OK);
      EXPECT_EQ(holder->GetEnv(), env);
      EXPECT_FALSE(holder->AttachedThread());
      jclass cls = nullptr;
      EXPECT_EQ(manager->LoadClass("com/brenhold/app/Probe", &cls), KRO_OK);
    }
    EXPECT_EQ(ThreadEnv(), env);
    // No holder attached this thread, so the test detaches it itself before the thread ends.
    TestJavaVm()->DetachCurrentThread();
  });
  worker.join();
}

// An unattached worker: LoadClass attaches it for the one call and detaches it afterwards, so
// ThreadEnv is null before and after.
TEST_F(JavaVmTest, AThreadAttachedForOneCallIsDetachedAgain) {
  ClassLoaderManager* manager = Bootstrapped();
  std::thread worker([manager] {
    ASSERT_EQ(ThreadEnv(), nullptr);
    jclass cls = nullptr;
    EXPECT_EQ(manager->LoadClass("com/brenhold/app/Probe", &cls), KRO_OK);
    EXPECT_NE(cls, nullptr);
    EXPECT_EQ(ThreadEnv(), nullptr);

    Krnl::RefPtr<CkroJavaEnvironment> holder = Krnl::MakeRef<CkroJavaEnvironment>();
    ASSERT_EQ(VmHolder()->AttachEnvironment(holder), KRO_OK);
    // This holder did the attaching, so the thread stays attached until the holder is released.
    EXPECT_TRUE(holder->AttachedThread());
    jclass missing = nullptr;
    // Failed lookups answer KRO_E_NOT_INITIALISED and leave no exception pending on the thread.
    EXPECT_EQ(holder->FindClass("com/brenhold/NoSuchClass", &missing), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(holder->GetEnv()->ExceptionCheck(), JNI_FALSE);
    jclass string = nullptr;
    ASSERT_EQ(holder->FindClass("java/lang/String", &string), KRO_OK);
    jmethodID id = nullptr;
    EXPECT_EQ(holder->GetStaticMethod(string, "valueOf", "(I)Ljava/lang/String;", &id), KRO_OK);
    EXPECT_EQ(holder->GetStaticMethod(string, "noSuchMethod", "()V", &id), KRO_E_NOT_INITIALISED);
    EXPECT_EQ(holder->GetEnv()->ExceptionCheck(), JNI_FALSE);
    // Dropping the last reference detaches the thread, as the check after it shows.
    holder.Release();
    EXPECT_EQ(ThreadEnv(), nullptr);
  });
  worker.join();
}

}  // namespace
