// The Java VM's start options: a fixed list, relative to the program
// directory (the current directory when the VM is created).
#pragma once

#include <cstddef>
#include <jni.h>

#include "kernel/runtime/kro_status.h"

// JDK 17 knows no boot class path property, so the boot archive is appended
// with -Xbootclasspath/a:, class-path lists use ":", and the log-file option
// needs the diagnostic options unlocked: sixteen options in all.
inline constexpr size_t KRO_JVM_OPTION_COUNT = 16;

// The option texts in the order they are passed.
extern const char* const JvmOptionList[KRO_JVM_OPTION_COUNT];

// Fills `args`: version 1.2, the options of JvmOptionList (no extra info),
// unrecognised options ignored. The option array is allocated once per
// process and never freed. KRO_E_INVALID_ARG for NULL; KRO_E_NO_MEMORY.
kroStatus BuildJvmInitArgs(JavaVMInitArgs* args);
