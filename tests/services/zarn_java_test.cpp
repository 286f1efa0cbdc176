// ZARN_InitJavaLibraries in a real Java VM: the host's class loader is a
// ClassLoaderManager over a test loader, the application's NativeLibrary a
// recording class of the test, and the vendor classes stand-ins.
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "java/class_loader_manager.h"
#include "platform/text/utf16.h"
#include "services/api/zarn_api.h"
#include "services_host.h"
#include "tests/java/in_process_vm.h"

using kro_test::ServicesHost;

namespace {

// Binds the export whose name is the token's text, with the pointer type taken from the
// declaration in zarn_api.h; the tests reach the module only through this.
#define BIND(name) ServicesHost::Get().Bind<decltype(&name)>(#name)

// Set once by JvmEnvironment before any test runs and shared by all of them; each fixture SetUp
// asserts it is not null, so a failed creation fails every test instead of crashing one.
JavaVM* g_vm = nullptr;

class JvmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    JNIEnv* env = nullptr;
    // The VM's class path is the folder of the test loader's classes; the returned env is not
    // kept, since each caller fetches its own through Env().
    g_vm = kro_test::CreateInProcessVm(KRO_TEST_LOADER_CLASSES, &env);
    ASSERT_NE(g_vm, nullptr);
  }
};
// AddGlobalTestEnvironment takes ownership of the environment; the variable only makes the
// registration run during static initialisation, before the tests run.
const auto* const g_jvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

JNIEnv* Env() { return kro_test::AttachedEnv(g_vm); }

// A new holder on each call, each wrapping the same process-wide VM.
Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine> VmHolder() {
  auto holder = Krnl::MakeRef<kroJNI::CkroJavaVirtualMachine>();
  holder->SetVM(g_vm);
  return holder;
}

class JavaLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_vm, nullptr);
    ServicesHost& host = ServicesHost::Get();
    // A case of FailuresStopAtTheirStepAndLeaveNoException sets a failing read, so every test
    // starts from reads that succeed.
    host.readResult = KRO_OK;
    // The folder name carries the process id, so two runs of the test binary at once neither share
    // nor remove each other's files.
    folder_ = std::filesystem::temp_directory_path() / ("kro-java-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    host.fontPath = (folder_ / "font.ttf").string();
    std::ofstream(host.fontPath) << "FONT";
    // Drops the calls recorded by earlier tests, so ReadFiles sees only this test's.
    host.TakeCalls();
  }
  void TearDown() override {
    // Releases whatever Init set up, so the next test's Init starts from nothing; the status is
    // not checked, since a test may end without a successful Init.
    BIND(ZARN_ReleaseApplications)();
    std::filesystem::remove_all(folder_);
  }

  // The host's manager over a fresh test loader of the class folders.
  void MakeLoader(std::initializer_list<const char*> folders) {
    // Each call replaces manager_, so a test can build a second loader after a release.
    manager_ = Krnl::MakeRef<ClassLoaderManager>();
    auto environment = Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
    const auto vm = VmHolder();
    // The environment is attached to the holder before CreateLoader receives it; a failure stops
    // MakeLoader through ASSERT before any loader exists.
    ASSERT_EQ(vm->AttachEnvironment(environment), KRO_OK);
    ArchiveList archives;
    // Each folder becomes one archive entry with an empty second member, in the order given.
    for (const char* f : folders) archives.push_back(Krnl::MakeRef<ArchiveEntry>(ArchiveEntry{f, {}}));
    // TestLoader is found on the VM's own class path, not through the folders it will serve.
    jclass loaderClass = Env()->FindClass("com/brenhold/test/TestLoader");
    ASSERT_NE(loaderClass, nullptr);
    ASSERT_EQ(manager_->CreateLoader(loaderClass, environment, archives), KRO_OK);
    manager_->SetVirtualMachine(vm);
  }

  kroStatus Init(JavaVM* vm = g_vm) {
    kroServices::HostServiceTable table = ServicesHost::Get().Table();
    // table is a copy of the host's table, so only this copy gets the VM and the loader.
    table.words[kroServices::kWordJavaVm] = vm;
    // A raw pointer: manager_ is kept by the fixture for as long as the module may use the loader.
    table.words[kroServices::kWordClassLoader] = manager_.Get();
    return BIND(ZARN_InitApplications)(&table);
  }

  jclass NativeLibrary() {
    jclass cls = nullptr;
    // Loaded through manager_, so this is the class served from the loader's folders.
    EXPECT_EQ(manager_->LoadClass("com/brenhold/system/NativeLibrary", &cls), KRO_OK);
    return cls;
  }
  // Writes a String static of that class; the tests use such statics to script how its map and
  // load calls behave.
  void SetStatic(const char* field, const char* value) {
    JNIEnv* env = Env();
    jclass cls = NativeLibrary();
    env->SetStaticObjectField(cls, env->GetStaticFieldID(cls, field, "Ljava/lang/String;"),
                              env->NewStringUTF(value));
  }
  std::string JavaCalls() {
    JNIEnv* env = Env();
    jclass cls = NativeLibrary();
    // takeCalls hands back the calls recorded so far and starts anew, so each JavaCalls sees only
    // what followed the previous one; the tests call it once to discard earlier entries.
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(
        cls, env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;")));
    // Through UTF-16: GetStringUTFChars would give Java's modified UTF-8.
    std::vector<char16_t> wide(static_cast<size_t>(env->GetStringLength(text)) + 1, 0);
    env->GetStringRegion(text, 0, env->GetStringLength(text), reinterpret_cast<jchar*>(wide.data()));
    std::string out;
    EXPECT_TRUE(WideToUtf8(wide.data(), &out));
    return out;
  }
  std::vector<std::string> ReadFiles() {
    std::vector<std::string> out;
    // TakeCalls drains every recorded host call, not just the reads kept here.
    for (const std::string& c : ServicesHost::Get().TakeCalls()) {
      // Only reads of a file name starting with lib, so other reads such as the font's are left
      // out.
      if (c.rfind("readFile lib", 0) == 0) out.push_back(c);
    }
    return out;
  }
  static std::string Cwd() { return std::filesystem::current_path().string(); }

  Krnl::RefPtr<ClassLoaderManager> manager_;
  std::filesystem::path folder_;
};

// First in the process: without the host's table there is no class loader.
TEST_F(JavaLibrariesTest, BeforeInitThereIsNoBridge) {
  EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), KRO_E_JNI_BRIDGE);
}

TEST_F(JavaLibrariesTest, LoadsBothLibrariesByFullPathAndFindsInitialize) {
  MakeLoader({KRO_TEST_VENDOR_CLASSES});
  ASSERT_EQ(Init(), KRO_OK);
  // Drops the host calls made by Init, so ReadFiles counts only the two library reads.
  ServicesHost::Get().TakeCalls();
  EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), KRO_OK);
  // Each library is first mapped by its bare name, then loaded from the current directory plus
  // lib<name>.so, the viewer library before the secure one.
  const std::string loads = "map PdfViewerAPI\nload " + Cwd() + "/libPdfViewerAPI.so\n"
                            "map PdfSecureAPI\nload " + Cwd() + "/libPdfSecureAPI.so\n";
  EXPECT_EQ(JavaCalls(), loads);
  // The host reads each library by its file name alone, while Java loads it by full path.
  EXPECT_EQ(ReadFiles(), (std::vector<std::string>{"readFile libPdfViewerAPI.so",
                                                   "readFile libPdfSecureAPI.so"}));
  EXPECT_FALSE(Env()->ExceptionCheck());
  // Called again, it loads again.
  EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), KRO_OK);
  EXPECT_EQ(JavaCalls(), loads);
}

TEST_F(JavaLibrariesTest, FailuresStopAtTheirStepAndLeaveNoException) {
  struct Case {
    const char* name;
    const char* field;  // NativeLibrary's script
    const char* value;
    kroStatus readResult;
    kroStatus expected;
    std::string javaCalls;
  };
  const std::string cwd = Cwd();
  // readFile fails after the first map and before its load, and its status is returned unchanged;
  // noNameFor gives no file name for the second library once the first has loaded; refuse makes
  // the first load throw, so the second library is never mapped.
  const Case cases[] = {
      {"readFile fails", nullptr, nullptr, KRO_E_ACCESS_DENIED, KRO_E_ACCESS_DENIED,
       "map PdfViewerAPI\n"},
      {"no file name", "noNameFor", "PdfSecureAPI", KRO_OK, KRO_E_JNI_METHOD,
       "map PdfViewerAPI\nload " + cwd + "/libPdfViewerAPI.so\nmap PdfSecureAPI\n"},
      {"load throws", "refuse", "libPdfViewerAPI.so", KRO_OK, KRO_E_JNI_CALL,
       "map PdfViewerAPI\nload " + cwd + "/libPdfViewerAPI.so\n"},
  };
  for (const Case& c : cases) {
    MakeLoader({KRO_TEST_VENDOR_CLASSES});
    ASSERT_EQ(Init(), KRO_OK) << c.name;
    if (c.field != nullptr) SetStatic(c.field, c.value);
    ServicesHost::Get().readResult = c.readResult;
    EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), c.expected) << c.name;
    // Reset before the checks, so the later cases and the next Init read normally.
    ServicesHost::Get().readResult = KRO_OK;
    // Each failure path has to clear any pending Java exception before it returns.
    EXPECT_FALSE(Env()->ExceptionCheck()) << c.name;
    EXPECT_EQ(JavaCalls(), c.javaCalls) << c.name;
    // Released per case, so the next case's Init runs against its own new loader.
    BIND(ZARN_ReleaseApplications)();
  }
}

TEST_F(JavaLibrariesTest, MissingInitializeAfterBothLoads) {
  // The NOINIT folder is listed before the vendor folder; both libraries still load before the
  // missing initialise is reported.
  MakeLoader({KRO_TEST_NOINIT_CLASSES, KRO_TEST_VENDOR_CLASSES});
  ASSERT_EQ(Init(), KRO_OK);
  EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(JavaCalls(), "map PdfViewerAPI\nload " + Cwd() + "/libPdfViewerAPI.so\n"
                         "map PdfSecureAPI\nload " + Cwd() + "/libPdfSecureAPI.so\n");
  EXPECT_FALSE(Env()->ExceptionCheck());
}

TEST_F(JavaLibrariesTest, WithoutTheApplicationClassOrTheVm) {
  MakeLoader({KRO_TEST_NOINIT_CLASSES});  // no NativeLibrary
  ASSERT_EQ(Init(), KRO_OK);
  EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), KRO_E_FAILED);
  // Release succeeds even after an Init whose Java step failed.
  EXPECT_EQ(BIND(ZARN_ReleaseApplications)(), KRO_OK);
  MakeLoader({KRO_TEST_VENDOR_CLASSES});
  ASSERT_EQ(Init(nullptr), KRO_OK);
  EXPECT_EQ(BIND(ZARN_InitJavaLibraries)(), KRO_E_DECODE);  // a holder without VM
  EXPECT_FALSE(Env()->ExceptionCheck());
}

// The current directory is the prefix as it is: one longer than a
// 259-character path buffer holds, and one holding a character outside the BMP
// (U+1F600), which reaches load as the same text with the file name whole.
TEST_F(JavaLibrariesTest, TheCurrentDirectoryIsThePrefix) {
  MakeLoader({KRO_TEST_VENDOR_CLASSES});
  ASSERT_EQ(Init(), KRO_OK);
  JavaCalls();
  std::filesystem::path deep = folder_;
  // Eight components of 60 characters, each with its slash, add 488 characters to the temporary
  // folder, well past 259.
  for (int i = 0; i < 8; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  const std::filesystem::path smile = folder_ / "kro-\xF0\x9F\x98\x80-dir";
  const std::filesystem::path before = std::filesystem::current_path();
  for (const std::filesystem::path& directory : {deep, smile}) {
    std::filesystem::create_directories(directory);
    // The current directory is changed only around the call and restored before any check, so a
    // failing expectation does not leave later tests in this folder.
    std::filesystem::current_path(directory);
    const kroStatus status = BIND(ZARN_InitJavaLibraries)();
    std::filesystem::current_path(before);
    EXPECT_EQ(status, KRO_OK) << directory;
    EXPECT_EQ(JavaCalls(),
              "map PdfViewerAPI\nload " + directory.string() + "/libPdfViewerAPI.so\n"
              "map PdfSecureAPI\nload " + directory.string() + "/libPdfSecureAPI.so\n");
    EXPECT_EQ(ReadFiles(), (std::vector<std::string>{"readFile libPdfViewerAPI.so",
                                                     "readFile libPdfSecureAPI.so"}));
  }
}

// A current directory that no longer exists gives no directory text: the
// call fails before any library is mapped, and nothing is loaded from "/".
TEST_F(JavaLibrariesTest, AVanishedCurrentDirectoryLoadsNothing) {
  MakeLoader({KRO_TEST_VENDOR_CLASSES});
  ASSERT_EQ(Init(), KRO_OK);
  JavaCalls();
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path gone = folder_ / "gone";
  std::filesystem::create_directories(gone);
  std::filesystem::current_path(gone);
  // Removing the current directory leaves the process in a deleted directory, where getcwd fails
  // on Linux.
  std::filesystem::remove(gone);
  const kroStatus status = BIND(ZARN_InitJavaLibraries)();
  std::filesystem::current_path(before);
  EXPECT_EQ(status, KRO_E_FAILED);
  EXPECT_EQ(JavaCalls(), "");
  EXPECT_EQ(ReadFiles(), std::vector<std::string>{});
  EXPECT_FALSE(Env()->ExceptionCheck());
}

// A thread of the host's that the VM does not know is attached for the call
// and detached after it.
TEST_F(JavaLibrariesTest, AnUnattachedThreadIsDetachedAgain) {
  MakeLoader({KRO_TEST_VENDOR_CLASSES});
  ASSERT_EQ(Init(), KRO_OK);
  // Written by the thread and read only after join, which orders the accesses.
  kroStatus status = 0;
  jint after = JNI_OK;
  std::thread caller([&] {
    status = BIND(ZARN_InitJavaLibraries)();
    void* env = nullptr;
    // GetEnv gives JNI_EDETACHED for a thread that has no attachment to the VM.
    after = g_vm->GetEnv(&env, JNI_VERSION_1_2);
  });
  caller.join();
  EXPECT_EQ(status, KRO_OK);
  EXPECT_EQ(after, JNI_EDETACHED);
}

TEST(JavaBootstrapNatives, AreExportedAndDoNothing) {
  // The JNI names of native methods of LogNative and IMemoryResourceManager, bound as plain
  // exports.
  auto available = ServicesHost::Get().Bind<jboolean (*)(JNIEnv*, jclass)>(
      "Java_com_brenhold_cls_LogNative_logNativeAvailable");
  ASSERT_NE(available, nullptr);
  // Called with null env and class: it returns JNI_FALSE without using either.
  EXPECT_EQ(available(nullptr, nullptr), JNI_FALSE);
  EXPECT_NE(ServicesHost::Get().Bind<void*>("Java_com_brenhold_cls_LogNative_logNative"), nullptr);
  EXPECT_NE(ServicesHost::Get().Bind<void*>(
                "Java_com_brenhold_cls_IMemoryResourceManager_registerResource"),
            nullptr);
}

}  // namespace
