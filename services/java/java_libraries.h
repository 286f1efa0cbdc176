// The PDF vendor's Java-side native libraries, loaded into the host's Java
// VM through the application's class com/brenhold/system/NativeLibrary, and
// the lookup of the vendor classes' initialize methods.
#pragma once

#include <jni.h>

#include <string>

#include "java/java_virtual_machine.h"
#include "kernel/contract/host_service_table.h"
#include "kernel/runtime/kro_status.h"

namespace kroServices {

inline constexpr const char* kNativeLibraryClass = "com/brenhold/system/NativeLibrary";
inline constexpr const char* kVendorSecureClass = "com/pdftools/seca/Secure";
inline constexpr const char* kVendorViewerClass = "com/pdftools/pdfviewer/PdfDocument";

// Through the javaVm and classLoader (a ClassLoaderManager) of the host's
// table that ZARN_InitApplications kept. KRO_E_JNI_BRIDGE without class
// loader; else the first failing step's status.
kroStatus InitJavaLibraries();
kroStatus InitJavaLibraries(const HostServiceTable& host);

// Maps `baseName` to a file name, has the host read that file, and loads it
// by the full path under the current directory. Leaves no Java exception
// pending.
kroStatus LoadVendorJavaLibrary(jclass nativeLibrary, kroJNI::CkroJavaEnvironment& environment,
                                const HostServiceTable& host, const char* baseName);

// The current directory as UTF-8 (any length); empty when it cannot be had.
std::string GetCurrentDirString();

}  // namespace kroServices
