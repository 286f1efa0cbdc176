// A byte string found inside a structure (an extension value, an embedded
// key), parsed as a temporary handle of the module's handle registry.
//
// The handle lives exactly as long as the object: the destructor removes it
// on every path, exceptions included, so no temporary entry outlives the
// operation that made it. Use it inside the module's facet lock, like every
// other registry operation.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

class CkroTempParse {
 public:
  // Parses a copy of `bytes` (no depth or length limit). An empty string or
  // bytes that do not parse leave the object without a root and register
  // nothing.
  explicit CkroTempParse(const std::string& bytes);
  ~CkroTempParse();
  CkroTempParse(const CkroTempParse&) = delete;
  CkroTempParse& operator=(const CkroTempParse&) = delete;

  // True when the bytes parsed: root() is set.
  bool ok() const { return root_.IsSet(); }
  // The parse tree's root (unset when the parse failed).
  const Krnl::RefPtr<asn1::AObj>& root() const { return root_; }
  // The copy the tree's nodes refer to.
  const Krnl::RefPtr<std::string>& input() const { return input_; }

 private:
  Krnl::RefPtr<std::string> input_;
  Krnl::RefPtr<asn1::AObj> root_;
  uint32_t handle_ = 0;
  bool registered_ = false;
};

}  // namespace x509
