/*
 * Resolves the launcher next to the running executable and hands its path to the process-spawning
 * and autostart helpers; each entry point fails when that path is empty.
 */
#include "launcher/app/client_launcher.h"

#include "java/class_loader_manager.h"
#include "platform/files/module_paths.h"
#include "platform/process/spawn_process.h"
#include "platform/session/autostart_entry.h"

std::string ClientLauncherPath() {
  std::string directory;
  std::string name;
  GetExeDirAndName(&directory, &name);
  if (directory.empty()) return {};
  return directory + "/" + KRO_CLIENT_LAUNCHER_NAME;
}

kroStatus StartLauncherProcess() {
  std::string path = ClientLauncherPath();
  if (path.empty()) return KRO_E_FAILED;
  // argv[0] is the path itself and a null ends the array, as exec-style vectors require.
  char* argv[] = {path.data(), nullptr};
  // Only a negative spawn result counts as failure.
  return SpawnProcessUtf8(path.c_str(), argv, GetStartupProcessEnvironment()) < 0 ? KRO_E_FAILED
                                                                                : KRO_OK;
}

bool IsAutostartEnabled() {
  const std::string path = ClientLauncherPath();
  return !path.empty() && IsAutostartEntryEnabled(path.c_str());
}

bool CanEnableAutostart() { return CanSetAutostartEntry(); }

kroStatus SetAutostart(bool on) {
  const std::string path = ClientLauncherPath();
  if (path.empty()) return KRO_E_FAILED;
  return SetAutostartEntry(on, path.c_str());
}
