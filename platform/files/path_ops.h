// Existence and type of a path, deletion, directory creation.
#pragma once

#include <cstdint>

#include "kernel/runtime/kro_status.h"

// Path types.
inline constexpr int32_t KRO_PATH_FILE = 1;
inline constexpr int32_t KRO_PATH_DIRECTORY = 2;

// Type 2 for a directory, 1 for anything else (symbolic links followed).
// KRO_E_INVALID_ARG for NULL arguments; KRO_E_FAILED when the path cannot be
// examined (absent, for example).
kroStatus GetPathType(const char* path, int32_t* type);
kroStatus GetPathTypeLocked(const char* path, int32_t* type);
// The path is not NULL and its type can be had; `type` may be NULL.
bool PathExists(const char* path, int32_t* type);

// An empty directory or a file (a symbolic link itself, never its target).
// KRO_OK; KRO_E_NO_VALUE when a file's path vanished; KRO_E_DECODE on a
// read-only file system; KRO_E_FAILED otherwise, also for an absent path and
// a directory that is not empty. KRO_E_INVALID_ARG for NULL.
kroStatus DeletePath(const char* path);
kroStatus DeletePathLocked(const char* path);

// Creates one directory: with `withoutAcl` in the default mode (0777 less the
// umask), else private to the user (ApplyDirectoryAcl). KRO_E_INVALID_ARG for
// NULL; KRO_E_PATH_NOT_FOUND when a parent is missing; KRO_E_ACCESS_DENIED;
// KRO_E_EXISTS when the path exists; else KRO_E_FAILED or KRO_OK.
kroStatus CreateDirectoryUtf8(const char* path, bool withoutAcl);
// Gives the directory mode 0700: full access for its owner, none for others.
// 0 or -1.
int32_t ApplyDirectoryAcl(const char* path);
// Whether an entry of the user's private folder may be used: KRO_OK when
// `path` is absent or the entry itself (a symbolic link, never its target)
// belongs to the effective user; KRO_E_ACCESS_DENIED when it belongs to
// another user; KRO_E_FAILED when it cannot be examined; KRO_E_INVALID_ARG
// for NULL.
kroStatus CheckOwnEntry(const char* path);
// The same for an open file: KRO_OK when it belongs to the effective user.
kroStatus CheckOwnFile(int fd);
// Takes every group and other permission away from a file or directory
// (symbolic links followed) that has any; the owner's bits stay. KRO_OK;
// KRO_E_INVALID_ARG for NULL; KRO_E_PATH_NOT_FOUND when it does not exist;
// KRO_E_ACCESS_DENIED when its mode cannot be changed; else KRO_E_FAILED.
kroStatus RestrictToOwner(const char* path);
