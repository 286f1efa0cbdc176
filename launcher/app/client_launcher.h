// What the configuration application switches outside itself: the start of
// the client's launcher "kroLauncher" from the program directory, and the
// desktop autostart entry that starts it at log-in.
#pragma once

#include <string>

#include "kernel/runtime/kro_status.h"

inline constexpr const char* KRO_CLIENT_LAUNCHER_NAME = "kroLauncher";

// Directory of the executable + "/kroLauncher"; empty when it cannot be had.
std::string ClientLauncherPath();

// Starts the launcher without waiting, with no argument but its path and the
// environment the program had when it started (kept by StartClassLoader), so
// it still sees the Java variables the VM start removed. KRO_OK once the
// process exists; KRO_E_FAILED when it cannot be started.
kroStatus StartLauncherProcess();

// The autostart entry names the launcher and is not hidden; any failure false.
bool IsAutostartEnabled();
// The entry could be written.
bool CanEnableAutostart();
// Writes (on) or removes (off) the entry. KRO_OK (also for removing an absent
// entry), KRO_E_FAILED (no configuration folder or launcher path),
// KRO_E_DECODE (folder cannot be made), KRO_E_INVALID_ARG (write or removal
// failed).
kroStatus SetAutostart(bool on);
