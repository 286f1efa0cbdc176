/*
 * Loads the vendor's PDF native libraries into the Java VM the host provides, then checks that two
 * vendor classes expose a static initialize(String) method. InitJavaLibraries attaches a JNI
 * environment and loads the class named kNativeLibraryClass through the host's class loader. For
 * each base name it maps the name to a platform file name, checks that the host can read the file,
 * and calls the class's static load with the full path under the working directory. The first step
 * that fails returns its status, and later steps do not run.
 */
#include "services/java/java_libraries.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "java/bootstrap_natives.h"
#include "java/class_loader_manager.h"
#include "java/jni_exception.h"
#include "kernel/core/ref_ptr.h"
#include "platform/text/utf16.h"
#include "services/registry/module_registry.h"

namespace kroServices {
namespace {

// The bootstrap classes' natives are exports of this module too.
[[gnu::used]] const void* const kBootstrapNatives[] = {
    reinterpret_cast<const void*>(&Java_com_brenhold_cls_LogNative_logNativeAvailable),
    reinterpret_cast<const void*>(&Java_com_brenhold_cls_LogNative_logNative),
    reinterpret_cast<const void*>(&Java_com_brenhold_cls_IMemoryResourceManager_registerResource),
};

// The JNI signature of a static method that takes one String and returns void.
constexpr const char* kInitializeSignature = "(Ljava/lang/String;)V";

// Local references of one call, released when it returns.
class LocalFrame {
 public:
  // The frame holds room for 16 local references. pushed_ records whether the push succeeded, so
  // only a pushed frame is popped, and any pending exception is cleared at once.
  explicit LocalFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(16) == 0) {
    kroJNI::ClearPendingException(env_);
  }
  ~LocalFrame() {
    // Popping with NULL frees every local reference made inside the frame and keeps none.
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
  bool pushed_;
};

// The class through the host's loader and its static initialize method.
kroStatus FindInitialize(ClassLoaderManager& loader, kroJNI::CkroJavaEnvironment& environment,
                         const char* className) {
  jclass cls = nullptr;
  const kroStatus loaded = loader.LoadClass(className, &cls);
  if (loaded != KRO_OK) return loaded;
  jmethodID initialize = nullptr;
  // The method is only looked up here, never called; a class or method that is missing returns the
  // lookup's status.
  return environment.GetStaticMethod(cls, "initialize", kInitializeSignature, &initialize);
}

// The directory, "/" and the mapped name as one Java string. Built from
// UTF-16: NewStringUTF takes Java's modified UTF-8, in which characters
// outside the BMP are written differently from standard UTF-8.
jstring FullPathString(JNIEnv* env, const std::string& directory, jstring mappedName) {
  std::vector<char16_t> prefix;
  if (!Utf8ToWide((directory + "/").c_str(), &prefix)) return nullptr;
  // The UTF-16 prefix ends with a NUL that must not become part of the Java string.
  prefix.pop_back();  // the terminating NUL
  const jsize nameLength = env->GetStringLength(mappedName);
  std::vector<jchar> text(prefix.begin(), prefix.end());
  // For example, directory "/work" gives a 6-unit prefix "/work/"; a 12-unit mapped name then
  // makes an 18-unit buffer, and the name is copied in after the prefix.
  text.resize(prefix.size() + static_cast<size_t>(nameLength));
  env->GetStringRegion(mappedName, 0, nameLength, text.data() + prefix.size());
  // A jsize is 32 bits, so a longer text is refused before NewString.
  if (env->ExceptionCheck() || text.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  return env->NewString(text.data(), static_cast<jsize>(text.size()));
}

}  // namespace

std::string GetCurrentDirString() {
  std::vector<char> buffer(256);
  for (;;) {
    // The buffer starts at 256 bytes and doubles on each ERANGE. A buffer of 1 MiB still passes
    // the limit check and grows to 2 MiB; if 2 MiB also fails, the empty string is returned. Any
    // error other than ERANGE returns the empty string at once.
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

kroStatus LoadVendorJavaLibrary(jclass nativeLibrary, kroJNI::CkroJavaEnvironment& environment,
                                const HostServiceTable& host, const char* baseName) {
  jmethodID mapLibraryName = nullptr;
  kroStatus status = environment.GetStaticMethod(nativeLibrary, "mapLibraryName",
                                                 "(Ljava/lang/String;)Ljava/lang/String;",
                                                 &mapLibraryName);
  if (status != KRO_OK) return status;
  jmethodID load = nullptr;
  status = environment.GetStaticMethod(nativeLibrary, "load", "(Ljava/lang/String;)V", &load);
  if (status != KRO_OK) return status;
  // A load relative to nothing would search "/": no directory, no load.
  const std::string directory = GetCurrentDirString();
  if (directory.empty()) return KRO_E_FAILED;

  JNIEnv* env = environment.GetEnv();
  // A NULL return means the JVM raised an exception, which is cleared before returning.
  jstring base = env->NewStringUTF(baseName);
  if (base == nullptr) {
    kroJNI::ClearPendingException(env);
    return KRO_E_JNI_CALL;
  }
  auto mapped = static_cast<jstring>(env->CallStaticObjectMethod(nativeLibrary, mapLibraryName, base));
  if (kroJNI::ClearPendingException(env) || mapped == nullptr) return KRO_E_JNI_METHOD;
  const char* chars = env->GetStringUTFChars(mapped, nullptr);
  if (chars == nullptr) {
    kroJNI::ClearPendingException(env);
    return KRO_E_FAILED;
  }
  // The mapped name is copied as UTF-8 for the host's read service, and the JVM's characters are
  // released right after the copy.
  const std::string fileName(chars);
  env->ReleaseStringUTFChars(mapped, chars);
  jstring path = FullPathString(env, directory, mapped);
  if (path == nullptr) {
    kroJNI::ClearPendingException(env);
    return KRO_E_JNI_CALL;
  }
  const ReadFileFn read = ReadFileOf(host);
  if (read == nullptr) return KRO_E_UNAVAILABLE;
  std::vector<char> bytes;
  // The file must be readable through the host's read service; a failed read returns its status
  // and the library is not loaded.
  status = read(fileName.c_str(), &bytes);
  if (status != KRO_OK) return status;
  env->CallStaticVoidMethod(nativeLibrary, load, path);
  // A Java exception from load is cleared and turned into KRO_E_JNI_CALL.
  return kroJNI::ClearPendingException(env) ? KRO_E_JNI_CALL : KRO_OK;
}

kroStatus InitJavaLibraries(const HostServiceTable& host) {
  auto* loader = static_cast<ClassLoaderManager*>(ClassLoaderOf(host));
  // Without the host's class loader, nothing is attached or loaded.
  if (loader == nullptr) return KRO_E_JNI_BRIDGE;
  const auto vm = Krnl::MakeRef<kroJNI::CkroJavaVirtualMachine>();
  vm->SetVM(static_cast<JavaVM*>(JavaVmOf(host)));
  const auto environment = Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
  kroStatus status = vm->AttachEnvironment(environment);
  if (status != KRO_OK) return status;
  // The frame goes before the holders: the environment may detach the thread.
  LocalFrame frame(environment->GetEnv());
  jclass nativeLibrary = nullptr;
  status = loader->LoadClass(kNativeLibraryClass, &nativeLibrary);
  if (status != KRO_OK) return status;
  // The viewer library is loaded before the secure library, and the loop stops at the first
  // failure.
  for (const char* base : {"PdfViewerAPI", "PdfSecureAPI"}) {
    status = LoadVendorJavaLibrary(nativeLibrary, *environment, host, base);
    if (status != KRO_OK) return status;
  }
  // Both initialize checks run only after both libraries have loaded, the secure class first.
  status = FindInitialize(*loader, *environment, kVendorSecureClass);
  if (status != KRO_OK) return status;
  return FindInitialize(*loader, *environment, kVendorViewerClass);
}

// Uses the host table held by the module registry.
kroStatus InitJavaLibraries() { return InitJavaLibraries(ModuleRegistry::Instance().HostTable()); }

}  // namespace kroServices
