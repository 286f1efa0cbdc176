// Preload of the Java runtime's native libraries through the class
// com/brenhold/ac/sys/CkroNativeLib of the boot class path.
#pragma once

#include <cstddef>
#include <jni.h>

#include "java/java_virtual_machine.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/kro_status.h"

inline constexpr const char* KRO_NATIVE_LIB_CLASS = "com/brenhold/ac/sys/CkroNativeLib";
// The runtime's library folder, under the program directory.
inline constexpr const char* KRO_JRE_LIBRARY_DIR = "jvm/lib/";
// The libraries preloaded, in order (the Windows-only access bridge has no
// counterpart here).
inline constexpr size_t KRO_PRELOAD_LIBRARY_COUNT = 2;
extern const char* const PreloadLibraryNames[KRO_PRELOAD_LIBRARY_COUNT];

// Attaches to `vm`, finds CkroNativeLib and loads each library in order,
// stopping at the first failure. KRO_E_JNI_CALL: NULL VM. KRO_E_NO_MEMORY.
// KRO_E_JNI_ENV: no environment. KRO_E_JNI_CLASS: no CkroNativeLib. Else the
// first failing library's status, or KRO_OK.
kroStatus PreloadAccessibilityLibraries(JavaVM* vm);

// Loads current directory + "/jvm/lib/" + CkroNativeLib.mapLibraryName(name)
// through CkroNativeLib.load. KRO_E_INVALID_ARG: NULL class, holder without
// environment or NULL name. KRO_E_JNI_METHOD: a method is missing.
// KRO_E_NO_MEMORY: no Java string. KRO_E_FAILED: no current directory, the
// name maps to nothing, or a Java exception (cleared).
kroStatus LoadJreNativeLibrary(jclass nativeLib,
                               const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
                               const char* name);
