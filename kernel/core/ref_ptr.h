// RefPtr: the reference-counted pointer of every shared object.
//
// A RefPtr is one pointer to a shared holder {object, use count}. The counts
// are plain integers: every RefPtr sharing a holder is used under one lock.
// The last release destroys the object (through its virtual destructor where
// it has one) and frees the holder.
#pragma once

#include <cstdint>
#include <utility>

// GCC 12 cannot see that a release leaving other references frees nothing
// and reports uses of a shared holder after it as use-after-free.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

namespace Krnl {

template <typename T>
class RefPtr {
 public:
  struct Holder {
    T* object;
    int32_t count;
  };

  // Empty: no holder. An empty holder (NULL object) counts as empty as well.
  RefPtr() noexcept = default;
  ~RefPtr() { Release(); }

  RefPtr(const RefPtr& other) noexcept : holder_(other.holder_) {
    if (holder_ != nullptr) ++holder_->count;
  }
  RefPtr& operator=(const RefPtr& other) noexcept {
    Assign(other);
    return *this;
  }
  RefPtr(RefPtr&& other) noexcept : holder_(std::exchange(other.holder_, nullptr)) {}
  // The other's holder is taken before the own one is released: the other
  // may live inside the object this one holds.
  RefPtr& operator=(RefPtr&& other) noexcept {
    if (this != &other) {
      Holder* taken = std::exchange(other.holder_, nullptr);
      Release();
      holder_ = taken;
    }
    return *this;
  }

  // A new holder {object, 1}; `object` may be NULL (an empty holder). The
  // object is owned from the call on: a holder that cannot be allocated
  // destroys it before the failure goes on.
  static RefPtr Adopt(T* object) {
    RefPtr p;
    try {
      p.holder_ = new Holder{object, 1};
    } catch (...) {
      delete object;
      throw;
    }
    return p;
  }

  // Shares the other's holder; sharing the same holder already does nothing.
  // The other's count goes up before the own reference is dropped, since
  // `other` may be owned by the object this one holds (a child's RefPtr).
  void Assign(const RefPtr& other) noexcept {
    if (holder_ == other.holder_) return;
    Holder* taken = other.holder_;
    if (taken != nullptr) ++taken->count;
    Release();
    holder_ = taken;
  }

  // Drops this reference; the last one destroys the object and the holder.
  void Release() noexcept {
    Holder* h = std::exchange(holder_, nullptr);
    if (h == nullptr) return;
    if (--h->count == 0) {
      T* object = std::exchange(h->object, nullptr);
      delete object;
      delete h;
    }
  }

  bool IsSet() const noexcept { return holder_ != nullptr && holder_->object != nullptr; }
  explicit operator bool() const noexcept { return IsSet(); }

  T* Get() const noexcept { return holder_ != nullptr ? holder_->object : nullptr; }
  T* operator->() const noexcept { return Get(); }
  T& operator*() const noexcept { return *Get(); }
  int32_t UseCount() const noexcept { return holder_ != nullptr ? holder_->count : 0; }
  bool SharesWith(const RefPtr& other) const noexcept { return holder_ == other.holder_; }

 private:
  Holder* holder_ = nullptr;
};

template <typename T, typename... Args>
RefPtr<T> MakeRef(Args&&... args) {
  return RefPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace Krnl

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
