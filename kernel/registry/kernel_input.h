// The kernel's open and close operations on a module's handle registry, used
// by the modules' open and close slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/registry/handle_registry.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"

namespace Krnl {

// Serialises open, close (and a module's decode) of inputs. Constant-
// initialised (mode 1) and never torn down; one per module.
extern EventMutex KernelLock;

// Reusing the last input's buffer spares a large allocation per open, which
// would otherwise make the allocator merge the many small blocks the
// previous tree freed before they can be reused. Larger buffers are freed.
inline constexpr size_t kSpareInputCapacity = 64 * 1024;

// Loads DER or PEM input (LoadDerInput: cut to its first element) and
// registers it under a new handle. *handle is -1 unless a handle is issued.
// A null data pointer or a length of 0 or less, input that does not load,
// and input that loads to nothing are KRO_E_INVALID_ARG; so is a null handle
// output, which is left alone. Holds the KernelLock.
kroStatus OpenInput(const void* data, int32_t length, int32_t* handle);
kroStatus OpenInput(const void* data, int32_t length, int32_t* handle, HandleRegistry& registry);

// Removes the handle's entry; KRO_OK whether or not the handle was in use.
// An input that HandleRegistry::Remove hands back (no one else shares it)
// with a buffer of at most kSpareInputCapacity bytes is kept emptied in the
// registry's spare slot, and the registry's next OpenInput loads into it.
// Holds the KernelLock.
kroStatus CloseInput(int32_t handle);
kroStatus CloseInput(int32_t handle, HandleRegistry& registry);

}  // namespace Krnl
