#include "launcher/app/launcher_main.h"

#include <jni.h>

#include "configstore/store/persistent_manager.h"
#include "java/class_loader_manager.h"
#include "java/java_virtual_machine.h"
#include "kernel/runtime/library.h"
#include "launcher/app/java_application.h"
#include "launcher/app/launcher_state.h"
#include "launcher/app/user_folder.h"
#include "launcher/jvm/jvm_options.h"
#include "launcher/messages/message_table.h"
#include "launcher/messages/startup_messages.h"
#include "platform/files/file_handle.h"
#include "platform/files/module_paths.h"
#include "platform/ini/ini_file.h"

namespace {

// The VM's start arguments; the VM thread reads them after LauncherMain may
// have returned, so they live as long as the process.
JavaVMInitArgs& JvmInitArgs() {
  static JavaVMInitArgs args{};
  return args;
}

kroStatus EnterProgramDirectory() {
  std::string directory;
  std::string name;
  GetModuleDirAndName(&directory, &name);
  if (directory.empty()) return KRO_E_FAILED;
  std::string current;
  GetCurrentDirUtf8(&current);
  if (current != directory && SetCurrentDirUtf8(directory.c_str()) != 0) return KRO_E_FAILED;
  return KRO_OK;
}

// Starts the VM thread and waits until the VM exists (or has failed).
kroStatus StartJavaVm(void* jvmLibrary, const Krnl::RefPtr<CkroEvent>& readyEvent,
                      JavaVM** vm) {
  Krnl::RefPtr<CkroJVMInvokerAC>& invoker = JvmInvokerHolder();
  invoker = Krnl::MakeRef<CkroJVMInvokerAC>(readyEvent, JvmStopEventHolder(), jvmLibrary,
                                            &JvmInitArgs());
  kroStatus status = invoker->Start();
  if (status != KRO_OK) return status;
  status = readyEvent->Wait();
  if (status != KRO_OK) return status;
  if (invoker->GetCreateResult() != KRO_OK) return invoker->GetCreateResult();
  *vm = invoker->GetCreatedVm();
  return *vm == nullptr ? KRO_E_NOT_INITIALISED : KRO_OK;
}

// From the VM thread on; the local holders go on every path.
kroStatus RunJavaApplication(void* jvmLibrary, const std::list<std::string>& archives,
                             const Krnl::RefPtr<CkroEvent>& readyEvent,
                             char** processEnvironment) {
  JavaVM* vm = nullptr;
  kroStatus status = StartJavaVm(jvmLibrary, readyEvent, &vm);
  if (status != KRO_OK) return status;

  Krnl::RefPtr<kroJNI::CkroJavaVirtualMachine> vmHolder =
      Krnl::MakeRef<kroJNI::CkroJavaVirtualMachine>();
  status = vmHolder->SetVM(vm);
  if (status == KRO_OK) status = StartClassLoader(vmHolder, archives, processEnvironment);
  if (status != KRO_OK) return status;

  Krnl::RefPtr<kroJNI::CkroJavaEnvironment> environment =
      Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
  status = vmHolder->AttachEnvironment(environment);
  std::string userFolder;
  if (status == KRO_OK) status = EnsureUserFolder(&userFolder);
  if (status == KRO_OK) status = krodb::OpenConfigStore(&ReadStartupFile);
  if (status == KRO_OK) status = StartJavaApplication(environment);
  if (status == KRO_OK) status = WaitForTerminate();
  if (status == KRO_OK) (void)krodb::CloseConfigStore();
  return status;
}

}  // namespace

kroStatus ReadStartupFile(const char* path, std::vector<char>* bytes) {
  if (path == nullptr || bytes == nullptr) return KRO_E_INVALID_ARG;
  return ReadWholeFileUtf8(path, bytes);
}

kroStatus ReadBootArchives(std::list<std::string>* archives) {
  std::vector<char> bytes;
  kroStatus status = ReadStartupFile(KRO_BOOT_CONFIG_FILE, &bytes);
  if (status != KRO_OK) return status;
  if (bytes.empty()) return KRO_E_EMPTY;
  IniFile ini;
  status = ini.ParseBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  if (status != KRO_OK) return status;
  status = ini.GetKeys(KRO_BOOT_ARCHIVE_SECTION, archives, nullptr, 0);
  if (status != KRO_OK) return status;
  return archives->empty() ? KRO_E_EMPTY : KRO_OK;
}

kroStatus LauncherMain(int32_t, char**, char** processEnvironment) {
  // The lock lives in the settings folder, made here as the later step
  // makes it and failing as that step fails.
  std::string userFolder;
  kroStatus status = EnsureUserFolder(&userFolder);
  if (status != KRO_OK) return status;
  // Another instance, or a lock that cannot be taken (a read-only home
  // without its lock file): either way the start ends with the message.
  if (GlobalMutexHolder()->Acquire(userFolder) != KRO_OK) {
    ShowStartupError(KRO_MSG_ALREADY_RUNNING, nullptr);
    return KRO_E_FAILED;
  }
  if (EnterProgramDirectory() != KRO_OK) return KRO_E_FAILED;

  // Never freed: the VM lives until the process ends.
  void* jvmLibrary = LoadLibraryUtf8(KRO_JVM_LIBRARY_PATH);
  if (jvmLibrary == nullptr) {
    ShowStartupError(KRO_MSG_JRE_NOT_LOADED, nullptr);
    return KRO_E_FAILED;
  }
  status = BuildJvmInitArgs(&JvmInitArgs());
  if (status != KRO_OK) return status;

  Krnl::RefPtr<CkroEvent> readyEvent = Krnl::MakeRef<CkroEvent>();
  (void)readyEvent->Init();
  JvmStopEventHolder() = Krnl::MakeRef<CkroEvent>();
  (void)JvmStopEventHolder()->Init();

  std::list<std::string> archives;
  if (ReadBootArchives(&archives) != KRO_OK) {
    ShowStartupError(KRO_MSG_INTERNAL, nullptr);
    return KRO_E_FILE_UNUSABLE;
  }
  return RunJavaApplication(jvmLibrary, archives, readyEvent, processEnvironment);
}

int RunLauncher(int32_t argumentCount, char** arguments, char** processEnvironment) {
  return LauncherMain(argumentCount, arguments, processEnvironment) == KRO_OK ? 0 : 1;
}
