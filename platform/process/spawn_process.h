// Starting a program without waiting for it.
#pragma once

#include <cstdint>

// Starts the program at the UTF-8 `path` (no search of PATH) with `argv` and
// `envp`, each NULL-terminated. A NULL or empty `argv` gives the child {path};
// a NULL or empty `envp` lets it inherit the caller's environment.
//
// The child starts with an empty signal mask and every signal at its default
// action, and inherits no descriptor beyond 0, 1 and 2. A detached helper
// thread reaps it when it ends, so it never lingers as a zombie; the caller
// must not wait for it. SIGCHLD is left as it is.
//
// The child's process id, or -1 (NULL path, the program cannot be started, or
// no helper thread); details in the calling thread's ErrorRecord.
int32_t SpawnProcessUtf8(const char* path, char** argv, char** envp);
