// Bootstrap of the class loader and the start-up entry StartClassLoader.
#include <atomic>
#include <cstring>

#include "java/bootstrap_classes.h"
#include "java/bootstrap_natives.h"
#include "java/class_loader_manager.h"
#include "java/jni_exception.h"
#include "java/native_registration.h"
#include "platform/files/module_paths.h"

using kroJNI::ClearPendingException;
using kroJNI::DeleteLocal;

namespace {

// Set by the first successful bootstrap of the process.
std::atomic<bool> bootstrapDone{false};
// Null until a StartClassLoader call succeeds; it is never copied, so the array given there must
// outlive every reader of GetStartupProcessEnvironment.
char** startupEnvironment = nullptr;

// Ten String parameters and a void return, matching the ten jstring parameters of the registered C
// function.
const char kRegisterResourceSignature[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;)V";

// Registers one native; false when the VM refuses it (exception cleared).
bool RegisterOne(JNIEnv* env, jclass cls, const char* name, const char* signature,
                 void* function) {
  // JNINativeMethod takes non-const char pointers; the VM only reads the name and signature, so
  // the casts do not allow writes to the literals.
  JNINativeMethod method{const_cast<char*>(name), const_cast<char*>(signature), function};
  return kroJNI::RegisterNativeMethods(env, cls, &method, 1);
}

bool HasDefaultConstructor(JNIEnv* env, jclass cls) {
  // A null class (its image failed to define, or is absent from the table) counts as having no
  // constructor; the GetMethodID failure leaves a NoSuchMethodError that is cleared below.
  if (cls != nullptr && env->GetMethodID(cls, "<init>", "()V") != nullptr) return true;
  ClearPendingException(env);
  return false;
}

// Defines the table's classes in order; all are tried. The three classes the
// bootstrap goes on with are kept, the other local references dropped.
bool DefineBootstrapClasses(JNIEnv* env, jclass* logNative, jclass* resourceManager,
                            jclass* loaderClass) {
  // One failed image does not stop the loop, so later classes are still defined and their
  // references still handed out or dropped.
  bool allDefined = true;
  for (const BootstrapClassImage& image : BootstrapClassTable) {
    // A null loader defines the class in the boot loader; the superclass must already be defined,
    // which is why the table lists supertypes first.
    jclass defined = env->DefineClass(image.name, nullptr,
                                      reinterpret_cast<const jbyte*>(image.bytes),
                                      static_cast<jsize>(image.length));
    if (defined == nullptr) {
      ClearPendingException(env);
      allDefined = false;
      continue;
    }
    // A name matched twice would overwrite the earlier reference without deleting it; the table is
    // expected to hold each of the three names once.
    if (std::strcmp(image.name, KRO_LOG_NATIVE_CLASS) == 0) {
      *logNative = defined;
    } else if (std::strcmp(image.name, KRO_RESOURCE_MANAGER_CLASS) == 0) {
      *resourceManager = defined;
    } else if (std::strcmp(image.name, KRO_CLASS_LOADER_CLASS) == 0) {
      *loaderClass = defined;
    } else {
      // Dropped at once so that the loop does not hold 22 local references in the frame.
      DeleteLocal(env, defined);
    }
  }
  return allDefined;
}

}  // namespace

kroStatus ClassLoaderManager::Bootstrap(
    const Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine>& holder, const ArchiveList& archiveList) {
  // Checked without a lock, and set only at the end of a successful run, so a failed bootstrap can
  // be tried again, on this manager or another.
  if (bootstrapDone.load()) return KRO_E_UNAVAILABLE;
  vmHolder = holder;
  // The guard skips the assignment when a caller passes this manager's own list; the copy shares
  // the ArchiveEntry objects through their RefPtrs.
  if (&archiveList != &archives) archives = archiveList;
  // vmHolder is stored before this check, so a failed call still leaves the empty holder in place
  // for later LoadClass calls, which then return KRO_E_FAILED.
  if (!vmHolder.IsSet()) return KRO_E_DECODE;

  // Released on every path; a thread attached by it is detached again.
  Krnl::RefPtr<kroJNI::CkroJavaEnvironment> environment =
      Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
  kroStatus status = vmHolder->AttachEnvironment(environment);
  if (status != KRO_OK) return status;
  JNIEnv* env = environment->GetEnv();

  jclass logNative = nullptr;
  jclass resourceManager = nullptr;
  jclass loaderClass = nullptr;
  // The order matters: the classes must exist before constructors are checked and natives
  // registered, and the natives must be registered before the loader's Java code can call them.
  if (!DefineBootstrapClasses(env, &logNative, &resourceManager, &loaderClass)) {
    status = KRO_E_UNAVAILABLE;
  } else if (!HasDefaultConstructor(env, resourceManager) ||
             !HasDefaultConstructor(env, logNative)) {
    status = KRO_E_UNAVAILABLE;
  } else if (!RegisterOne(env, logNative, "logNativeAvailable", "()Z",
                          reinterpret_cast<void*>(
                              &Java_com_brenhold_cls_LogNative_logNativeAvailable)) ||
             !RegisterOne(env, logNative, "logNative", "(Ljava/lang/String;)V",
                          reinterpret_cast<void*>(&Java_com_brenhold_cls_LogNative_logNative)) ||
             !RegisterOne(env, resourceManager, "registerResource", kRegisterResourceSignature,
                          reinterpret_cast<void*>(
                              &Java_com_brenhold_cls_IMemoryResourceManager_registerResource))) {
    status = KRO_E_FAILED;
  } else {
    // The proxy is created only after the loader, because its constructor is passed the loader's
    // global reference.
    status = CreateLoader(loaderClass, environment, archives);
    if (status == KRO_OK) status = CreateProxy(environment);
  }
  // The three local class references are deleted on every path, including success; the loader and
  // proxy survive through the global references CreateLoader and CreateProxy took.
  DeleteLocal(env, logNative);
  DeleteLocal(env, resourceManager);
  DeleteLocal(env, loaderClass);
  if (status == KRO_OK) bootstrapDone.store(true);
  return status;
}

kroStatus StartClassLoader(const Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine>& vmHolder,
                           const std::list<std::string>& archiveNames,
                           char** processEnvironment) {
  Krnl::RefPtr<ClassLoaderManager>& manager = ProcessClassLoaderManager();
  // The previous manager is released here, before any check, so even the KRO_E_FAILED return below
  // leaves a fresh manager that has not been bootstrapped.
  manager = Krnl::MakeRef<ClassLoaderManager>();

  std::string directory;
  std::string fileName;
  GetModuleDirAndName(&directory, &fileName);
  if (directory.empty()) return KRO_E_FAILED;

  ArchiveList archiveList;
  for (const std::string& name : archiveNames) {
    // Each path is built as directory + "/extac/" + name; for directory D and names a, b the
    // loader gets D/extac/a, then D/extac/b.
    archiveList.push_back(Krnl::MakeRef<ArchiveEntry>(ArchiveEntry{directory + "/extac/" + name, {}}));
  }
  kroStatus status = manager->Bootstrap(vmHolder, archiveList);
  // Kept only on success, so a failed start leaves GetStartupProcessEnvironment returning whatever
  // an earlier successful start stored.
  if (status == KRO_OK) startupEnvironment = processEnvironment;
  return status;
}

char** GetStartupProcessEnvironment() { return startupEnvironment; }
