// The wrappers that the set of live handles holds: one per open handle, each
// around the module clone whose address is the handle.
#pragma once

#include <type_traits>

#include "services/registry/kernel_module.h"

namespace Krnl {

class CkroAbstractHandle {
 public:
  explicit CkroAbstractHandle(CkroAbstractKernelModule* wrapped) : wrapped_(wrapped) {}
  // Frees the wrapper only, never the wrapped object.
  virtual ~CkroAbstractHandle() = default;
  CkroAbstractHandle(const CkroAbstractHandle&) = delete;
  CkroAbstractHandle& operator=(const CkroAbstractHandle&) = delete;

  CkroAbstractKernelModule* Get() const { return wrapped_; }
  // Releases the wrapped object.
  virtual void Release() = 0;

 protected:
  CkroAbstractKernelModule* wrapped_;
};

// Owns a module clone of class T: Release deletes it. The class tells the
// kind of the handle.
template <typename T>
class KrnlPtrReinterpreter final : public CkroAbstractHandle {
  static_assert(std::is_base_of_v<CkroAbstractKernelModule, T>);

 public:
  explicit KrnlPtrReinterpreter(T* clone) : CkroAbstractHandle(clone) {}
  void Release() override {
    delete wrapped_;
    wrapped_ = nullptr;
  }
  T* Typed() const { return static_cast<T*>(wrapped_); }
};

// A lookup key made from a bare pointer; releases nothing.
class CkroDummyHandle final : public CkroAbstractHandle {
 public:
  explicit CkroDummyHandle(CkroAbstractKernelModule* p) : CkroAbstractHandle(p) {}
  void Release() override {}
};

}  // namespace Krnl
