// Paths of the executable and of loaded modules, the current directory and
// lookup of library functions.
//
// Path buffers hold GetMaxPath() bytes: at most 259 bytes of UTF-8 and a
// terminator. A longer path is never cut short: the call fails instead.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/runtime/kro_status.h"

uint32_t GetMaxPath();

// The canonical path of a module (a handle from LoadLibraryUtf8; NULL for the
// executable) into `buffer`, which is emptied first. The number of bytes
// written, or -1 (size 0, no such file, a directory, or a path that does not
// fit size - 1 bytes).
int32_t GetModuleFileUtf8(void* module, char* buffer, uint32_t size);
int32_t GetExeFileUtf8(char* buffer, uint32_t size);
// The same for the module that holds `address`; 0 when no module does.
int32_t GetModuleFileOfAddress(const void* address, char* buffer, uint32_t size);

// Directory and file name of the executable, or of the module that holds this
// code (the library is linked into each module); both empty on failure.
void GetExeDirAndName(std::string* directory, std::string* name);
void GetModuleDirAndName(std::string* directory, std::string* name);

// Empty when the directory cannot be had or takes more than 259 bytes.
void GetCurrentDirUtf8(std::string* out);
// 0, or -1 for NULL, a path of more than 259 bytes, or a failed change.
int32_t SetCurrentDirUtf8(const char* path);

// The address of the export `name` of `module`, or NULL (NULL arguments too).
// A failed lookup sets the module-wide last load error (ENOENT).
void* FindProcAddress(void* module, const char* name);
int32_t GetLastLoadError();
