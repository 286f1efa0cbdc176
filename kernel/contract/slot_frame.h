// The frame every decoder module's query slots share: the module lock held
// for the whole call, the schema looked up by handle, the C outputs reset
// before anything else, bytes and text handed over as malloc'd copies, the
// std::string twins cleared first, and no exception crossing the slot.
//
// Statuses differ between modules for the same situation (an unknown handle,
// an empty value), so each module states its own in SlotStatuses.
//
//   constexpr Krnl::SlotFrame<MySchema> kFrame{&MyLock, {KRO_E_INVALID_ARG,
//                                                         KRO_E_INVALID_ARG,
//                                                         KRO_E_NO_VALUE}};
//   kroStatus MyGetSerial(int32_t h, void** b, int32_t* n) {
//     return kFrame.Bytes(h, b, n, &MySchema::Serial);
//   }
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "kernel/core/byte_view.h"
#include "kernel/export/export_buffers.h"
#include "kernel/registry/abstr_schema.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"

namespace Krnl {

struct SlotStatuses {
  kroStatus unknownHandle;  // the handle is unknown, or opened but never decoded
  kroStatus emptyBuffer;    // a C buffer or text slot whose value is empty or absent
  kroStatus emptyTwin;      // a std::string twin whose value is empty or absent
};

// Resets a bytes or text output pair (NULL and 0); false when either pointer
// is null.
template <typename T>
bool ResetPair(T** out, int32_t* length) {
  if (out != nullptr) *out = nullptr;
  if (length != nullptr) *length = 0;
  return out != nullptr && length != nullptr;
}

// Runs `body` and turns what it throws into a status: a failed allocation is
// KRO_E_NO_MEMORY, anything else KRO_E_FAILED.
template <typename Body>
kroStatus GuardSlot(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  } catch (...) {
    return KRO_E_FAILED;
  }
}

// The schema registered under `handle`, or NULL. No lock of its own: the
// frame holds the module lock.
CkroAbstrSchema* LookupHandleSchema(int32_t handle);

// A copy of `value` without terminator; an empty value is `ifEmpty`.
kroStatus ExportBytesOrStatus(const std::string& value, void** out, int32_t* length,
                              kroStatus ifEmpty);
// A NUL-terminated copy and the text's length without terminator; an empty
// text is `ifEmpty`, a text longer than INT32_MAX KRO_E_INVALID_ARG.
kroStatus ExportTextOrStatus(const std::string& text, char** out, int32_t* length,
                             kroStatus ifEmpty);
// The viewed bytes as a string; empty for an invalid view.
void AssignView(std::string& out, const ByteView& view);

template <class Schema>
class SlotFrame {
 public:
  using StringGetter = std::string (Schema::*)() const;
  using ViewGetter = ByteView (Schema::*)() const;

  constexpr SlotFrame(EventMutex* lock, SlotStatuses statuses) : lock_(lock), statuses_(statuses) {}

  const SlotStatuses& statuses() const { return statuses_; }

  // Runs body(schema) under the module lock on the handle's schema.
  template <typename Body>
  kroStatus With(int32_t handle, Body&& body) const {
    EventMutexGuard guard(lock_);
    return GuardSlot([&]() -> kroStatus {
      Schema* schema = dynamic_cast<Schema*>(LookupHandleSchema(handle));
      if (schema == nullptr) return statuses_.unknownHandle;
      return body(*schema);
    });
  }

  // A bytes slot over a string or view accessor.
  kroStatus Bytes(int32_t handle, void** out, int32_t* length, StringGetter get) const {
    if (!ResetPair(out, length)) return KRO_E_INVALID_ARG;
    return With(handle, [&](const Schema& schema) {
      return ExportBytesOrStatus((schema.*get)(), out, length, statuses_.emptyBuffer);
    });
  }
  kroStatus Bytes(int32_t handle, void** out, int32_t* length, ViewGetter get) const {
    if (!ResetPair(out, length)) return KRO_E_INVALID_ARG;
    return With(handle, [&](const Schema& schema) {
      const ByteView view = (schema.*get)();
      if (!view.IsValid() || view.length == 0) return statuses_.emptyBuffer;
      return ExportByteView(view, out, length);
    });
  }

  // A text slot: NUL-terminated copy, length without terminator.
  kroStatus Text(int32_t handle, char** out, int32_t* length, StringGetter get) const {
    if (!ResetPair(out, length)) return KRO_E_INVALID_ARG;
    return With(handle, [&](const Schema& schema) {
      return ExportTextOrStatus((schema.*get)(), out, length, statuses_.emptyBuffer);
    });
  }

  // A std::string twin: cleared first, then the value.
  kroStatus Twin(int32_t handle, std::string* out, StringGetter get) const {
    if (out == nullptr) return KRO_E_INVALID_ARG;
    out->clear();
    return With(handle, [&](const Schema& schema) {
      *out = (schema.*get)();
      return out->empty() ? statuses_.emptyTwin : KRO_OK;
    });
  }
  kroStatus Twin(int32_t handle, std::string* out, ViewGetter get) const {
    if (out == nullptr) return KRO_E_INVALID_ARG;
    out->clear();
    return With(handle, [&](const Schema& schema) {
      AssignView(*out, (schema.*get)());
      return out->empty() ? statuses_.emptyTwin : KRO_OK;
    });
  }

 private:
  EventMutex* lock_;
  SlotStatuses statuses_;
};

}  // namespace Krnl
