// CardInfo object model: the common base, the value classes and the lists.
//
// Shared with the host's decoder, which fills these objects in place, adds
// list elements and may replace member objects: the repository releases
// objects the decoder created and the decoder releases objects the
// repository built. Every object is released through its virtual destructor.
//
// A member that refers to another object is a RefPtr with a holder of its
// own. Constructors build every member in declaration order; a member that
// cannot be built leaves the constructor with std::bad_alloc after the
// members built before it are released. Destructors release the class's own
// members from the last declared to the first, then those of its base.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/core/ref_ptr.h"

namespace ecard {

template <typename T>
using Ref = Krnl::RefPtr<T>;

class CkroIBaseType {
 public:
  CkroIBaseType() = default;
  virtual ~CkroIBaseType() = default;
  CkroIBaseType(const CkroIBaseType&) = delete;
  CkroIBaseType& operator=(const CkroIBaseType&) = delete;

  uint8_t flag = 0;  // the decoder's; 0 after construction
};

// A new member object with a holder {object, 1}. The object is released when
// the holder cannot be allocated (Adopt owns it from the call on).
template <typename T>
Ref<T> NewMember() {
  return Ref<T>::Adopt(new T());
}

// Intermediate base of the string list; adds nothing and is never built alone.
class CkroIBaseISO24727Type : public CkroIBaseType {
 protected:
  CkroIBaseISO24727Type() = default;
};

// Lists hold elements the decoder creates. The destructor releases them
// first to last, then frees the array.
template <typename Base>
class TkroListType : public Base {
 public:
  TkroListType() = default;
  ~TkroListType() override {
    for (Ref<CkroIBaseType>& element : elements) element.Release();
  }

  std::vector<Ref<CkroIBaseType>> elements;
};

// Value classes.
class CkroStringType : public CkroIBaseType {
 public:
  std::string value;
};
class CkroBooleanType : public CkroIBaseType {
 public:
  bool value = false;
};
class CkroIntType : public CkroIBaseType {
 public:
  int32_t value = -1;
};
class CkroBinaryType : public CkroIBaseType {
 public:
  std::vector<uint8_t> value;
};

class CkroStringListType : public TkroListType<CkroIBaseISO24727Type> {};

class CkroHexBinaryType : public CkroIBaseType {
 public:
  Ref<CkroBinaryType> binary = NewMember<CkroBinaryType>();
  auto Members() { return std::tie(binary); }
};

}  // namespace ecard

namespace dss {

class CkroInternationalStringListType : public ecard::TkroListType<ecard::CkroIBaseType> {};

class CkroAnyType : public ecard::CkroIBaseType {
 public:
  ecard::Ref<ecard::CkroStringListType> content = ecard::NewMember<ecard::CkroStringListType>();
  auto Members() { return std::tie(content); }
};

}  // namespace dss

namespace ds {

class CkroSignatureListType : public ecard::TkroListType<ecard::CkroIBaseType> {};

}  // namespace ds
