// Loading of shared libraries by UTF-8 path.
#pragma once

// NULL path: the handle of the process's executable (its global scope).
// Else the library at that path, loaded RTLD_NOW | RTLD_LOCAL. NULL on failure.
void* LoadLibraryUtf8(const char* path);
// 0, or 1 when the release fails.
int FreeLibraryChecked(void* handle);
// The address of the named export, or NULL.
void* GetProcAddressChecked(void* handle, const char* name);
