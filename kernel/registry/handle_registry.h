// HandleRegistry: every opened input of a module under an integer handle,
// with its parse tree and its decoded model.
//
// Each module has its own registry and its own registry lock (the kernel is
// linked statically into every module); handles are valid only in the module
// that issued them.
//
// Handles: the largest handle in use plus 1, the first 1, so a handle is
// never reused while a larger one is open. Handles cross the C boundary as
// 32-bit signed numbers where 0 means "no handle" and -1 "open failed", so
// they stay within 1..maxHandle (2^31 - 1 by default): when the largest
// handle in use is maxHandle, the lowest free handle is taken instead, and a
// registry holding maxHandle entries refuses more (handle 0).
//
// Locks: Add, Remove, Build, FindEntry, LookupSchemaLocked, Parse and
// ParseAndAdd hold HandleRegistry::Mutex for their whole run, so one module
// parses and decodes one input at a time. Its place in the lock order:
// kernel/runtime/lock_order.h. RefPtr counts are not atomic: objects shared
// between entries and callers are touched only under these locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/registry/registry_entry.h"
#include "kernel/registry/registry_mutex.h"
#include "kernel/runtime/event_mutex.h"

namespace Krnl {

class HandleRegistry {
 public:
  using Handle = uint32_t;
  static constexpr Handle kNoHandle = 0;
  static constexpr Handle kMaxHandle = 0x7FFFFFFFu;

  // The module's registry, created on first use, destroyed at process exit.
  static HandleRegistry& Instance();
  // The module's registry lock (mode 1, re-entrant): created on first use and
  // never torn down. Modules without a registry use it as their module lock.
  static EventMutex* Mutex() { return RegistryMutex(); }

  explicit HandleRegistry(Handle maxHandle = kMaxHandle);
  HandleRegistry(const HandleRegistry&) = delete;
  HandleRegistry& operator=(const HandleRegistry&) = delete;

  // Registers the input (shared, possibly empty) under a new handle; kNoHandle
  // when the registry holds maxHandle entries.
  Handle Add(const RefPtr<std::string>& input);

  // Erases the entry, releasing its schema and tree, and hands its input
  // back when no one else shares it, for the caller to keep or drop. An
  // input still shared is released here, under the lock (the counts are
  // not atomic), and the result is empty; so it is for a handle not in use,
  // which changes nothing.
  RefPtr<std::string> Remove(Handle handle);

  // One emptied input kept from a close for the next open. Only the kernel's
  // CloseInput fills it and only OpenInput takes it, both under the
  // KernelLock (kernel_input.h); the registry itself never touches it.
  RefPtr<std::string>& SpareInput() { return spareInput_; }

  // Stores the schema in the entry and runs its Decode. False for an empty
  // schema (without taking the lock), a handle not in use, or a failed decode,
  // which clears `parsed` (the next Parse parses again) and keeps the schema.
  bool Build(Handle handle, const RefPtr<CkroAbstrSchema>& schema);

  // The entry's schema object, or NULL. No lock: its callers hold their
  // module's facet lock.
  CkroAbstrSchema* LookupSchema(Handle handle) const;
  // The same under the registry lock.
  CkroAbstrSchema* LookupSchemaLocked(Handle handle) const;

  // The entry, or NULL for a handle not in use; searched under the lock. The
  // pointer stays valid until the handle is removed.
  RegistryEntry* FindEntry(Handle handle);

  // Parses the entry's input with a DER parser (limits as CAbstrParser::Parse
  // takes them). False for a handle not in use or an empty input. An entry
  // already parsed completely gives true at once, whatever the limits. The
  // tree and the `parsed` flag go into the entry; the result is the parser's.
  bool Parse(Handle handle, const unsigned* depthLimit, const unsigned* lengthLimit);

  // Parses a byte string found inside a structure into a new entry under a
  // new handle (written to *outHandle) and returns a pointer to that entry's
  // tree, valid until the entry is removed: the caller copies the tree and
  // removes the handle when done. On any failure (no or empty input, a parse
  // that fails, a full registry, a null outHandle) *outHandle is 0, no entry
  // is made, and the result points to a shared empty tree that is never
  // released.
  const asn1::AObjRef* ParseAndAdd(const RefPtr<std::string>& input, int32_t* outHandle,
                                   const unsigned* depthLimit, const unsigned* lengthLimit);

  size_t Count() const;

 private:
  // The handle for a new entry, or kNoHandle. Called under the lock.
  Handle NextHandle() const;
  static const asn1::AObjRef* EmptyTree();

  const Handle maxHandle_;
  std::map<Handle, RegistryEntry> entries_;
  RefPtr<std::string> spareInput_;
};

}  // namespace Krnl
