// Entry of every shared library of the system, called by the loader when the
// library is attached to and detached from the process.
#pragma once

inline constexpr int KRO_PROCESS_DETACH = 0;
inline constexpr int KRO_PROCESS_ATTACH = 1;
inline constexpr int KRO_THREAD_ATTACH = 2;
inline constexpr int KRO_THREAD_DETACH = 3;

// 1 (TRUE) on success, 0 (FALSE) when refused. A non-NULL `reserved` is
// refused for every reason. Process attach binds the thread registry.
int ModuleEntry(int reason, void* reserved);
