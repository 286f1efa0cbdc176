// Reading decoded trees: one node's bytes, a cursor over a node's children,
// and the primitives every decoder needs.
//
// An unset node, an unset input or a missing child is an empty answer, never
// a dereference, so a decoder can read a partly decoded or malformed tree
// without tests of its own before each step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/tags.h"
#include "kernel/core/byte_view.h"
#include "kernel/core/ref_ptr.h"

namespace asn1 {

using Node = AObjRef;
using Input = Krnl::RefPtr<std::string>;

// --- One node ---------------------------------------------------------------

// AObj::ContentString (skip 0): content octets of a primitive, dotted text of
// an OID, whole encoding of a constructed node; empty when unset.
std::string NodeContent(const AObjRef& node, const Input& input);
// AObj::ContentView (skip 0); an empty view when unset.
Krnl::ByteView NodeView(const AObjRef& node, const Input& input);
// The node's DER encoding; empty when unset.
std::string NodeDer(const AObjRef& node, const Input& input);
// Upper-case hex of the node's bytes; empty when unset.
std::string NodeHex(const AObjRef& node, const Input& input);
// AObj::DisplayText; empty when unset.
std::string NodeDisplay(const AObjRef& node, const Input& input);
// The node's tag, or kNoTag when unset.
unsigned NodeTag(const AObjRef& node);

inline bool NodeIsConstructed(const AObjRef& node) { return node.IsSet() && node->IsConstructed(); }
inline bool NodeIsOid(const AObjRef& node) { return node.IsSet() && node->IsOid(); }

// The child list of a constructed node, NULL otherwise.
inline const AObjList* NodeElements(const AObjRef& node) {
  return node.IsSet() ? node->Children() : nullptr;
}
inline size_t NodeElementCount(const AObjRef& node) {
  const AObjList* list = NodeElements(node);
  return list != nullptr ? list->size() : 0;
}
// Child i / the i-th constructed child / the last child, or an empty reference.
AObjRef NodeChild(const AObjRef& node, uint32_t i);
AObjRef NodeConstructedChild(const AObjRef& node, uint32_t i);
AObjRef NodeLastChild(const AObjRef& node);

// --- Primitives -------------------------------------------------------------

// A BOOLEAN is TRUE when its first content octet is FF (DER's only TRUE;
// other non-zero octets read as FALSE). False for any other node.
bool IsTrueBoolean(const AObjRef& node, const Input& input);

// '0'/'1' for the named bits 0 .. count-1 of BIT STRING content (the
// unused-bits octet first, not applied); bits past the end are 0. Empty when
// the content has fewer than two octets.
std::string NamedBits(const std::string& bitStringContent, size_t count);

// The dotted text of an OBJECT IDENTIFIER node; empty for any other node, so
// a string that holds "1.2.3" never reads as an OID.
std::string OidText(const AObjRef& node, const Input& input);

// A small INTEGER (up to 8 content octets, two's complement). False for any
// other node or a longer value.
bool ReadSmallInteger(const AObjRef& node, const Input& input, int64_t& value);

// --- Children in order ------------------------------------------------------

// A cursor over a node's children: required children by tag, optional ones
// (taken only when the tag matches, as cryptobyte's ReadOptionalASN1), and
// children taken by position where a decoder does not test the tag.
class ChildCursor {
 public:
  explicit ChildCursor(const AObjRef& node) : list_(NodeElements(node)) {}

  bool AtEnd() const { return list_ == nullptr || next_ >= list_->size(); }
  size_t Position() const { return next_; }
  // The child at the cursor, or an empty reference.
  AObjRef Peek() const;
  unsigned PeekTag() const { return NodeTag(Peek()); }

  // The next child, whatever its tag. False at the end.
  bool Next(AObjRef& out);
  // The next child when it has `tag`; false (nothing taken) otherwise.
  bool Required(uint16_t tag, AObjRef& out);
  // Takes the next child when it has `tag` and returns true; otherwise
  // leaves the cursor and `out` as they are and returns false.
  bool Optional(uint16_t tag, AObjRef& out);

 private:
  const AObjList* list_;
  size_t next_ = 0;
};

}  // namespace asn1
