/*
 * Reads of model nodes that return an empty string, an empty view or asn1::kNoTag when the node or
 * the input is unset, and otherwise pass straight to the node's own read. The content and view
 * reads always pass a skip of 0.
 */
#include "modules/x509/model/node_access.h"

#include "kernel/asn1/aobj.h"

namespace x509 {

std::string NodeContent(const Krnl::RefPtr<asn1::AObj>& node,
                        const Krnl::RefPtr<std::string>& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return node->ContentString(*input, 0);
}

Krnl::ByteView NodeView(const Krnl::RefPtr<asn1::AObj>& node,
                        const Krnl::RefPtr<std::string>& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return node->ContentView(*input, 0);
}

std::string NodeDer(const Krnl::RefPtr<asn1::AObj>& node, const Krnl::RefPtr<std::string>& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return asn1::EncodeToString(*node, *input);
}

std::string NodeHex(const Krnl::RefPtr<asn1::AObj>& node, const Krnl::RefPtr<std::string>& input) {
  std::string out;
  if (node.IsSet() && input.IsSet()) node->ToHex(*input, out);
  return out;
}

// This read takes no input, because the tag is held by the node itself.
unsigned NodeTag(const Krnl::RefPtr<asn1::AObj>& node) {
  return node.IsSet() ? node->Tag() : asn1::kNoTag;
}

}  // namespace x509
