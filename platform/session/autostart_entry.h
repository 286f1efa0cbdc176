// The desktop autostart entry that starts the client launcher at log-in:
// "$XDG_CONFIG_HOME/autostart/Korvalis.desktop". XDG_CONFIG_HOME unset,
// empty or relative means "$HOME/.config"; without HOME the home folder of
// the password database is used.
#pragma once

#include <string>

#include "kernel/runtime/kro_status.h"

// The entry's path; KRO_E_FAILED when no configuration folder can be named.
kroStatus GetAutostartEntryPath(std::string* path);

// True when the entry exists, is not Hidden=true, and its Exec is the
// launcher's path alone (compared after NormalizePath, byte for byte: Linux
// file names are case-sensitive). Every failure gives false.
bool IsAutostartEntryEnabled(const char* launcherPath);

// True when the entry could be written: its folder is a writable directory,
// or does not exist yet and the nearest existing folder above it is one.
bool CanSetAutostartEntry();

// On: writes the entry for `launcherPath` atomically (a temporary file in the
// same folder, synced, then renamed), creating missing folders with mode 0700.
// Off: removes the entry; an absent entry is KRO_OK.
// Statuses: KRO_E_FAILED when no configuration folder can be named, or for an
// empty launcher path or one an Exec line cannot carry; KRO_E_DECODE when the
// folder cannot be created; KRO_E_INVALID_ARG when writing or removing fails.
kroStatus SetAutostartEntry(bool on, const char* launcherPath);
