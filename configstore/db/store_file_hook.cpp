/*
 * Keeps the store's file hook in one atomic pointer so that threads can set it and read it without
 * taking a lock.
 */
#include "configstore/db/store_file_hook.h"

#include <atomic>

namespace krodb {
namespace {
std::atomic<FileReadHook> g_hook{nullptr};
}

FileReadHook GetStoreFileHook() { return g_hook.load(); }
void SetStoreFileHook(FileReadHook hook) { g_hook.store(hook); }

}  // namespace krodb
