// A byte string found inside a structure (an extension value, an embedded
// key, a PKCS#12 safe), parsed as a temporary handle of the module's handle
// registry.
//
// The handle lives exactly as long as the object: the destructor removes it
// on every path, exceptions included, so no temporary entry outlives the
// operation that made it (the tree lives on through copies of root()). Use it
// inside the module's facet lock, like every other registry operation.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace Krnl {

class HandleRegistry;

class CkroTempParse {
 public:
  // Parses a copy of `bytes` in the module's registry (no depth or length
  // limit). An empty string or bytes that do not parse leave the object
  // without a root and register nothing.
  explicit CkroTempParse(const std::string& bytes);
  // Parses `bytes` themselves in `registry`: the tree's nodes refer to the
  // caller's string, so wiping it wipes what the tree reads.
  CkroTempParse(HandleRegistry& registry, const RefPtr<std::string>& bytes);
  ~CkroTempParse();
  CkroTempParse(const CkroTempParse&) = delete;
  CkroTempParse& operator=(const CkroTempParse&) = delete;

  // True when the bytes parsed: root() is set.
  bool ok() const { return root_.IsSet(); }
  // The parse tree's root (unset when the parse failed).
  const RefPtr<asn1::AObj>& root() const { return root_; }
  // The string the tree's nodes refer to.
  const RefPtr<std::string>& input() const { return input_; }

 private:
  HandleRegistry& registry_;
  RefPtr<std::string> input_;
  RefPtr<asn1::AObj> root_;
  uint32_t handle_ = 0;
  bool registered_ = false;
};

}  // namespace Krnl
