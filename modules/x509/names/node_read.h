// Reads of tree nodes for the name, key and extension decoders: an unset
// node, a missing child or a primitive where elements are expected is an
// empty answer, never a dereference.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/asn1/aobj.h"

namespace x509 {

using Node = asn1::AObjRef;
using Input = Krnl::RefPtr<std::string>;

inline bool NodeSet(const Node& node) { return node.IsSet(); }

inline bool NodeIsConstructed(const Node& node) { return node.IsSet() && node->IsConstructed(); }

inline bool NodeIsOid(const Node& node) { return node.IsSet() && node->IsOid(); }

// The element list of a constructed node, NULL otherwise.
inline const asn1::AObjList* NodeElements(const Node& node) {
  return node.IsSet() ? node->Children() : nullptr;
}

inline size_t NodeElementCount(const Node& node) {
  const asn1::AObjList* list = NodeElements(node);
  return list != nullptr ? list->size() : 0;
}

// Element i, or an empty reference.
inline Node NodeChild(const Node& node, uint32_t i) {
  if (!node.IsSet()) return {};
  const Node* child = node->Child(i);
  return child != nullptr ? *child : Node();
}

// The i-th constructed element, or an empty reference.
inline Node NodeConstructedChild(const Node& node, uint32_t i) {
  if (!node.IsSet()) return {};
  const Node* child = node->ConstructedChild(i);
  return child != nullptr ? *child : Node();
}

inline Node NodeLastChild(const Node& node) {
  if (!node.IsSet()) return {};
  const Node* child = node->LastChild();
  return child != nullptr ? *child : Node();
}

// AObj::DisplayText; empty when unset.
inline std::string NodeDisplay(const Node& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return node->DisplayText(*input);
}

}  // namespace x509
