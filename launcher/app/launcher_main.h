// The start of the configuration program after the process entry: one
// instance, the program directory as current directory, the Java VM from
// "jvm/lib/server/libjvm.so" on a thread of its own, the class loader over
// the archives that "bootAC.cfg" lists, the per-user folder ".korvalis", the
// settings store and the Java application, which it then waits for.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "kernel/runtime/kro_status.h"

// Below the program directory.
inline constexpr const char* KRO_JVM_LIBRARY_PATH = "jvm/lib/server/libjvm.so";
inline constexpr const char* KRO_BOOT_CONFIG_FILE = "bootAC.cfg";
inline constexpr const char* KRO_BOOT_ARCHIVE_SECTION = "Archives";

// 0 when LauncherMain returns KRO_OK, else 1.
int RunLauncher(int32_t argumentCount, char** arguments, char** processEnvironment);

// The whole start-up and the wait for the application's end (the arguments
// are not read). The settings folder is made (as EnsureUserFolder does, with
// its failures) before the single-instance lock is taken in it. Failures:
// KRO_E_FAILED (another instance: message 1013; the lock file cannot be used;
// the directory cannot be made current; the VM library cannot be loaded:
// message 1007), KRO_E_FILE_UNUSABLE ("bootAC.cfg" unusable: message 1002), the VM
// thread's status or KRO_E_NOT_INITIALISED, KRO_E_NO_VALUE (no profile
// folder), KRO_E_DECODE (".korvalis" is no directory), and the statuses of
// the class loader, the attach, the folder's creation or tightening, the
// store and the application.
kroStatus LauncherMain(int32_t argumentCount, char** arguments, char** processEnvironment);

// The store's file hook: the whole file (relative paths against the current
// directory) into `bytes`. KRO_E_INVALID_ARG for NULL; else the read's status.
kroStatus ReadStartupFile(const char* path, std::vector<char>* bytes);

// The key names of [Archives] in "bootAC.cfg", in byte order; values unused.
// The read's or parse's failure, or KRO_E_EMPTY for an empty file, a missing
// or empty section.
kroStatus ReadBootArchives(std::list<std::string>* archives);
