// The Java application's class loader, seen from native code.
//
// At start-up (StartClassLoader, once per process) the manager defines the
// application's bootstrap classes in the VM's boot loader, registers their
// natives, creates the application's loader (com/brenhold/cls/
// AESSecuredClassLoader) over the archives in "extac" and a
// com/brenhold/cls/ClassLoaderProxy around it. Afterwards every class of the
// application is found by name through LoadClass, from any thread.
//
// The manager keeps global references to the loader and the proxy and never
// deletes them: the VM lives until the process ends.
#pragma once

#include <jni.h>
#include <list>
#include <string>

#include "java/java_virtual_machine.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"

// Serialises every class lookup through the loader (mode 1). Taken before
// JvmAttachLock, never after it.
extern EventMutex ClassLookupLock;

// One archive of the application.
struct ArchiveEntry {
  // Program directory + "/extac/" + archive name.
  std::string path;
  // Left empty: the loader reads the archive itself.
  std::string archiveBytes;
};

using ArchiveList = std::list<Krnl::RefPtr<ArchiveEntry>>;

// The binary names of the Java classes the manager relies on.
inline constexpr const char* KRO_CLASS_LOADER_CLASS = "com/brenhold/cls/AESSecuredClassLoader";
inline constexpr const char* KRO_CLASS_LOADER_PROXY_CLASS = "com/brenhold/cls/ClassLoaderProxy";
inline constexpr const char* KRO_LOG_NATIVE_CLASS = "com/brenhold/cls/LogNative";
inline constexpr const char* KRO_RESOURCE_MANAGER_CLASS = "com/brenhold/cls/IMemoryResourceManager";

class ClassLoaderManager {
 public:
  ClassLoaderManager() = default;
  // Empties the archive list and releases the VM holder; the global
  // references stay (the VM outlives the manager).
  virtual ~ClassLoaderManager();
  ClassLoaderManager(const ClassLoaderManager&) = delete;
  ClassLoaderManager& operator=(const ClassLoaderManager&) = delete;

  // Defines the 22 bootstrap classes with no class loader, registers the
  // natives of LogNative and IMemoryResourceManager, then creates the loader
  // over `archives` and the proxy. Runs once per process: after a successful
  // run every further call (on any manager) is KRO_E_UNAVAILABLE and defines
  // nothing. The calling thread is attached for the call only, when it was
  // not attached already. Statuses: those of AttachEnvironment, CreateLoader
  // and CreateProxy; KRO_E_UNAVAILABLE when a class cannot be defined or a
  // constructor is missing; KRO_E_FAILED when a native cannot be registered.
  kroStatus Bootstrap(const Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine>& vmHolder,
                      const ArchiveList& archiveList);

  // Creates an instance of `loaderClass` (constructor "()V", methods
  // loadClass "(Ljava/lang/String;)Ljava/lang/Class;" and addJARFile
  // "(Ljava/lang/String;)V") and adds every archive path to it in list order.
  // KRO_E_UNAVAILABLE: a method is missing, the instance cannot be created,
  // an archive is refused (its exception is cleared) or no global reference.
  // KRO_E_FAILED: a path cannot be made a Java string.
  kroStatus CreateLoader(jclass loaderClass,
                         const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
                         const ArchiveList& archiveList);

  // Loads com/brenhold/cls/ClassLoaderProxy through the loader and creates
  // one with the loader (constructor "(Lcom/brenhold/cls/SecureClassLoader;)V").
  // Statuses of LoadClass; KRO_E_UNAVAILABLE for a missing constructor, a
  // failed creation or no global reference.
  kroStatus CreateProxy(const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment);

  // The class by its binary name with "/" separators, through the loader's
  // loadClass. Safe from any thread; a thread that is not attached is
  // attached for the call only, and then the class reference is already
  // gone when the call returns: callers that keep a class run attached.
  // KRO_E_UNAVAILABLE: no loader yet. KRO_E_DECODE: NULL name or out.
  // KRO_E_FAILED: no environment, or the loader threw (cleared).
  // KRO_E_NO_VALUE: the loader returned NULL.
  kroStatus LoadClass(const char* name, jclass* out);

  // The VM holder LoadClass attaches through; Bootstrap sets it. A manager
  // that is handed a loader by other means (a host's) sets it here.
  void SetVirtualMachine(const Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine>& vmHolder);

  // Global references; NULL until created.
  jobject GetLoader() const { return loaderGlobal; }
  jobject GetProxy() const { return proxyGlobal; }
  const ArchiveList& GetArchives() const { return archives; }

 private:
  // Valid only in the frame that created the loader.
  jobject loaderLocal = nullptr;
  jobject loaderGlobal = nullptr;
  jobject proxyGlobal = nullptr;
  jmethodID loadClassMethod = nullptr;
  jmethodID addJarMethod = nullptr;
  Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine> vmHolder;
  ArchiveList archives;
};

// The process-wide manager: empty until StartClassLoader creates one; the
// exit processing releases it.
Krnl::RefPtr<ClassLoaderManager>& ProcessClassLoaderManager();

// Creates a new process-wide manager (releasing the previous one) and
// bootstraps it over program directory + "/extac/" + each archive name, in
// list order. On success keeps `processEnvironment` (the environment copy
// taken at start-up, NULL-terminated) for the start of the client launcher.
// KRO_E_FAILED: no program directory; else the status of Bootstrap.
kroStatus StartClassLoader(const Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine>& vmHolder,
                           const std::list<std::string>& archiveNames,
                           char** processEnvironment);

// The environment kept by a successful StartClassLoader, or NULL.
char** GetStartupProcessEnvironment();
