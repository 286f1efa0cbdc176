// Binds the body, the stop notice and the time-out notice of a thread to
// member functions of an owner class, so an owner needs no class of its own
// per thread. Embedded by value in the owner, which sets `target` to itself
// and the three members in its own constructor.
#pragma once

#include "kernel/runtime/kro_status.h"
#include "platform/threads/ckro_thr.h"

template <typename T, typename R>
class TkroRetTypeMethod {
 public:
  using Member = R (T::*)();

  virtual ~TkroRetTypeMethod() = default;

  T* target = nullptr;
  Member runMember = nullptr;      // required
  Member stopMember = nullptr;     // may be empty
  Member timeoutMember = nullptr;  // may be empty
};

template <typename T>
class TkroThreadMethod : public CkroThr, public TkroRetTypeMethod<T, unsigned> {
  using Base = TkroRetTypeMethod<T, unsigned>;

 public:
  TkroThreadMethod() = default;
  // Stops a thread that may still run while this object's slots still
  // resolve; no notification reaches the half-destroyed owner.
  ~TkroThreadMethod() override { StopQuietly(); }

  uint32_t Run() override {
    if (Base::target == nullptr || Base::runMember == nullptr) return KRO_E_INVALID_ARG;
    return (Base::target->*Base::runMember)();
  }
  uint32_t OnStop() override { return Call(Base::stopMember); }
  uint32_t OnStopTimeout() override { return Call(Base::timeoutMember); }

 private:
  uint32_t Call(typename Base::Member member) {
    if (Base::target == nullptr) return KRO_E_INVALID_ARG;
    if (member == nullptr) return KRO_OK;
    return (Base::target->*member)();
  }
};
