// The ways an extension body (or a query) obtains an extension value.
//
// - Re-parsed value: the extnValue content (the DER of the extension value)
//   parsed as a temporary handle of the module's handle registry (TempTree).
// - Primitive text: that DER decoded as one DER primitive (PrimitiveText).
// - The extnValue node itself.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

// Content octets of the extnValue OCTET STRING (the DER of the value); empty
// when the node or the input is unset.
std::string ExtnValueContent(const Krnl::RefPtr<asn1::AObj>& value,
                             const Krnl::RefPtr<std::string>& input);

// A copy of a byte string parsed and registered as a temporary handle of the
// module's handle registry for as long as this object lives: the destructor
// removes the handle on every path, exceptions included. Root() is unset when
// the bytes are empty or do not parse (nothing is registered then). The
// nodes stay usable after the handle is removed while a reference to them and
// to Input() is kept. Use it inside the module's facet lock like every other
// registry operation.
class TempTree {
 public:
  explicit TempTree(const std::string& der);
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  bool Parsed() const { return root_.IsSet(); }
  const Krnl::RefPtr<asn1::AObj>& Root() const { return root_; }
  // The copy the tree's nodes refer to.
  const Krnl::RefPtr<std::string>& Input() const { return input_; }

 private:
  Krnl::RefPtr<std::string> input_;
  Krnl::RefPtr<asn1::AObj> root_;
  uint32_t handle_ = 0;
  bool registered_ = false;
};

// Content octets of one DER primitive (the whole content of a constructed
// element); empty when the bytes do not decode. `tag` (optional) receives
// the first byte, 0 for empty bytes.
std::string PrimitiveText(const std::string& der, unsigned char* tag = nullptr);

}  // namespace x509
