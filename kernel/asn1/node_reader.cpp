/*
 * Wraps the AObj getters so that an unset node or input yields an empty string, an empty view,
 * kNoTag or an empty reference instead of a dereference. The primitive readers build on NodeTag
 * and NodeContent, and ChildCursor walks a node's child list by the index next_, which moves only
 * when a child is taken.
 */
#include "kernel/asn1/node_reader.h"

namespace asn1 {

std::string NodeContent(const AObjRef& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return node->ContentString(*input, 0);
}

Krnl::ByteView NodeView(const AObjRef& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return node->ContentView(*input, 0);
}

std::string NodeDer(const AObjRef& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return EncodeToString(*node, *input);
}

std::string NodeHex(const AObjRef& node, const Input& input) {
  std::string out;
  if (node.IsSet() && input.IsSet()) node->ToHex(*input, out);
  return out;
}

std::string NodeDisplay(const AObjRef& node, const Input& input) {
  if (!node.IsSet() || !input.IsSet()) return {};
  return node->DisplayText(*input);
}

unsigned NodeTag(const AObjRef& node) { return node.IsSet() ? node->Tag() : kNoTag; }

AObjRef NodeChild(const AObjRef& node, uint32_t i) {
  if (!node.IsSet()) return {};
  const AObjRef* child = node->Child(i);
  return child != nullptr ? *child : AObjRef();
}

AObjRef NodeConstructedChild(const AObjRef& node, uint32_t i) {
  if (!node.IsSet()) return {};
  const AObjRef* child = node->ConstructedChild(i);
  return child != nullptr ? *child : AObjRef();
}

AObjRef NodeLastChild(const AObjRef& node) {
  if (!node.IsSet()) return {};
  const AObjRef* child = node->LastChild();
  return child != nullptr ? *child : AObjRef();
}

bool IsTrueBoolean(const AObjRef& node, const Input& input) {
  if (NodeTag(node) != kTagBoolean) return false;
  const std::string content = NodeContent(node, input);
  // Only the first octet is tested, so content FF 00 still reads as TRUE.
  return !content.empty() && static_cast<uint8_t>(content[0]) == 0xFF;
}

std::string NamedBits(const std::string& content, size_t count) {
  if (content.size() < 2) return {};
  std::string bits(count, '0');
  for (size_t i = 0; i < count; ++i) {
    // Octet 0 holds the count of unused bits, so bit i sits in octet 1 + i/8, most significant bit
    // first; for example, bit 9 is mask 0x40 of octet 2.
    const size_t octet = 1 + i / 8;
    if (octet < content.size() &&
        ((static_cast<uint8_t>(content[octet]) >> (7 - i % 8)) & 1) != 0) {
      bits[i] = '1';
    }
  }
  return bits;
}

std::string OidText(const AObjRef& node, const Input& input) {
  return NodeIsOid(node) ? NodeContent(node, input) : std::string();
}

bool ReadSmallInteger(const AObjRef& node, const Input& input, int64_t& value) {
  if (NodeTag(node) != kTagInteger) return false;
  const std::string content = NodeContent(node, input);
  if (content.empty() || content.size() > 8) return false;
  // Sign extension: a first octet of 0x80 or more starts from all ones, so content FF 7F becomes
  // 0xFF...FF7F, which is -129.
  uint64_t bits = static_cast<uint8_t>(content[0]) >= 0x80 ? ~uint64_t{0} : 0;
  for (const char c : content) bits = (bits << 8) | static_cast<uint8_t>(c);
  value = static_cast<int64_t>(bits);
  return true;
}

AObjRef ChildCursor::Peek() const { return AtEnd() ? AObjRef() : (*list_)[next_]; }

bool ChildCursor::Next(AObjRef& out) {
  // An unset entry in the list stops the cursor there without advancing it, the same as the end.
  if (AtEnd() || !(*list_)[next_].IsSet()) return false;
  out = (*list_)[next_++];
  return true;
}

bool ChildCursor::Required(uint16_t tag, AObjRef& out) {
  // PeekTag gives kNoTag at the end, so both a tag mismatch and the end return false with nothing
  // taken.
  if (PeekTag() != tag) return false;
  return Next(out);
}

// Behaves exactly like Required: neither moves the cursor on a mismatch, so the only difference is
// in how the caller treats false.
bool ChildCursor::Optional(uint16_t tag, AObjRef& out) { return Required(tag, out); }

}  // namespace asn1
