/*
 * Implements the ASN.1 tree's node classes: leaves that own their content, leaves that point into
 * the parsed input by offset and length, verbatim byte runs, OBJECT IDENTIFIERs, empty elements,
 * and constructed elements holding child references. Content accessors take the input string
 * because bound nodes keep only a range of it. A range that falls outside that string gives an
 * empty view, a null pointer, untouched output or a failed stream instead of a read past its end.
 * DER writing recomputes each constructed element's length from its children's EncodedSize, which
 * has to match the bytes each child's WriteDer emits. An OID keeps its content octets for writing
 * and builds its dotted text on first request, under an atomic state that concurrent readers
 * share.
 */
#include "kernel/asn1/obj_nodes.h"

#include <algorithm>
#include <thread>

#include "kernel/asn1/asn_text_xml.h"
#include "kernel/asn1/der_writer.h"
#include "kernel/asn1/oid_text.h"
#include "kernel/asn1/text_codecs.h"
#include "kernel/core/text_stream.h"

namespace asn1 {
namespace {

// A view of `size` bytes of `bytes` from `offset`, `skip` left out; empty
// (offset 0, length 0) when any part of it would lie outside the string.
Krnl::ByteView BoundedView(const std::string* bytes, uint64_t offset, uint64_t size,
                           uint64_t skip) {
  Krnl::ByteView view;
  view.bytes = bytes;
  // The skip check keeps size - skip from wrapping. Example: offset 10, size 5, skip 2 on a
  // 20-byte input gives offset 12, length 3. On a 14-byte input it gives the empty view, since 10
  // + 5 > 14.
  if (skip > size || offset + size > bytes->size()) return view;
  view.offset = static_cast<uint32_t>(offset + skip);
  view.length = static_cast<uint32_t>(size - skip);
  return view;
}

// Copies the viewed bytes into an owned string.
std::string ViewString(const Krnl::ByteView& view) { return std::string(view.View()); }

std::string DisplayOf(uint16_t tag, const std::string& content) {
  std::string out;
  // When the tag's text cannot be turned into XML, the raw content is shown instead.
  if (Krnl::AsnTextToXml(tag, content, out) != KRO_OK) return content;
  return out;
}

void WriteHeader(std::ostream& out, uint16_t tag, uint64_t contentSize) {
  // Tag, then DER length octets. HeaderSize below has to count exactly these bytes, because
  // parents size their own headers from EncodedSize.
  WriteTag(out, tag);
  const std::string length = DerLengthOctets(contentSize);
  out.write(length.data(), static_cast<std::streamsize>(length.size()));
}

uint64_t HeaderSize(uint16_t tag, uint64_t contentSize) {
  return TagSize(tag) + DerLengthSize(contentSize);
}

void WriteBytes(std::ostream& out, const char* data, size_t size) {
  out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

// Serialises the whole element, tag and length included, into memory. The OID and constructed
// ToHex/ToBase64 use this, so their output covers the full encoding and not only the content.
std::string EncodeToString(const AObj& node, const std::string& input) {
  Krnl::TextStream out;
  node.WriteDer(out, input);
  return std::move(out).str();
}

// ---- LeafObj ----

void LeafObj::AddChild(const AObjRef&) {}
// A leaf has no children, so every child lookup gives null.
const AObjRef* LeafObj::ConstructedChild(uint32_t) const { return nullptr; }
const AObjRef* LeafObj::ConstructedChildFromEnd(uint32_t) const { return nullptr; }
const AObjRef* LeafObj::LastChild() const { return nullptr; }
const AObjRef* LeafObj::Child(uint32_t) const { return nullptr; }
const AObjRef* LeafObj::ChildFromEnd(uint32_t) const { return nullptr; }
bool LeafObj::ContainsOid(const std::string&) const { return false; }
bool LeafObj::FindAfterOid(const std::string&, AObjRef& out) const {
  // Reset so that a caller never keeps a value from an earlier search.
  out = AObjRef();
  return false;
}
void LeafObj::CollectAfterOid(const std::string&, AObjList&) const {}

// ---- ObjVerbatim ----

std::string_view ObjVerbatim::Bytes(const std::string& input) const {
  // Unbound nodes hand out their owned bytes.
  if (!bound_) return raw_;
  // The sum is taken in 64 bits so that a large uint32 offset plus length cannot wrap around to a
  // small value and pass the check.
  if (uint64_t{offset_} + length_ > input.size()) return {};
  return std::string_view(input).substr(offset_, length_);
}

// Verbatim bytes are not copied: the trees that hold them are not cloned.
AObjRef ObjVerbatim::Clone(const std::string&) const { return AObjRef(); }
const char* ObjVerbatim::ContentData(const std::string& input) const {
  if (!bound_) return raw_.data();
  return uint64_t{offset_} + length_ <= input.size() ? input.data() + offset_ : nullptr;
}
void ObjVerbatim::ToHex(const std::string& input, std::string& out) const {
  const std::string_view bytes = Bytes(input);
  Krnl::HexEncodeBytes(bytes.data(), bytes.size(), out);
}
void ObjVerbatim::ToBase64(const std::string& input, std::string& out) const {
  const std::string_view bytes = Bytes(input);
  Krnl::Base64EncodeBytes(bytes.data(), bytes.size(), out);
}
Krnl::ByteView ObjVerbatim::ContentView(const std::string& input, uint32_t) const {
  // The skip argument is ignored. A bound node's view is not checked against the input here.
  if (bound_) return Krnl::ByteView{&input, offset_, length_};
  return Krnl::ByteView{&raw_, 0, static_cast<uint32_t>(raw_.size())};
}
std::string ObjVerbatim::ContentString(const std::string& input, uint32_t) const {
  return std::string(Bytes(input));
}
std::string ObjVerbatim::DisplayText(const std::string&) const { return {}; }
void ObjVerbatim::WriteDer(std::ostream& out, const std::string& input) const {
  // A range outside the input sets failbit, so the caller sees a failed stream instead of a short
  // encoding. The bytes are written without an added header, and EncodedSize likewise counts them
  // alone.
  if (bound_ && uint64_t{offset_} + length_ > input.size()) {
    out.setstate(std::ios::failbit);
    return;
  }
  const std::string_view bytes = Bytes(input);
  WriteBytes(out, bytes.data(), bytes.size());
}

// ---- ObjFull ----

AObjRef ObjFull::Clone(const std::string&) const { return MakeObjFull(tag_, content_); }
const char* ObjFull::ContentData(const std::string&) const { return content_.data(); }
void ObjFull::ToHex(const std::string&, std::string& out) const { Krnl::HexEncode(content_, out); }
void ObjFull::ToBase64(const std::string&, std::string& out) const {
  Krnl::Base64Encode(content_, out);
}
Krnl::ByteView ObjFull::ContentView(const std::string&, uint32_t) const {
  return Krnl::ByteView{&content_, 0, static_cast<uint32_t>(content_.size())};
}
std::string ObjFull::ContentString(const std::string&, uint32_t) const { return content_; }
std::string ObjFull::DisplayText(const std::string&) const { return DisplayOf(tag_, content_); }
// Header length comes from the owned content, so the clone and the original encode identically.
void ObjFull::WriteDer(std::ostream& out, const std::string&) const {
  WriteHeader(out, tag_, content_.size());
  WriteBytes(out, content_.data(), content_.size());
}
uint64_t ObjFull::EncodedSize() const {
  return HeaderSize(tag_, content_.size()) + content_.size();
}

// ---- ObjBound ----

AObjRef ObjBound::Clone(const std::string& input) const {
  // Copies the bytes out of the input into an owned node, so the clone no longer needs that input.
  // When the range does not fit, the clone gets empty content.
  return MakeObjFull(tag_, ContentString(input, 0));
}
const char* ObjBound::ContentData(const std::string& input) const {
  return FitsIn(input) ? input.data() + offset_ : nullptr;
}
void ObjBound::ToHex(const std::string& input, std::string& out) const {
  // Leaves `out` unchanged when the range lies outside the input.
  if (FitsIn(input)) Krnl::HexEncodeBytes(input.data() + offset_, length_, out);
}
void ObjBound::ToBase64(const std::string& input, std::string& out) const {
  if (FitsIn(input)) Krnl::Base64EncodeBytes(input.data() + offset_, length_, out);
}
Krnl::ByteView ObjBound::ContentView(const std::string& input, uint32_t skip) const {
  return BoundedView(&input, offset_, length_, skip);
}
std::string ObjBound::ContentString(const std::string& input, uint32_t skip) const {
  return ViewString(ContentView(input, skip));
}
std::string ObjBound::DisplayText(const std::string& input) const {
  return DisplayOf(tag_, ContentString(input, 0));
}
void ObjBound::WriteDer(std::ostream& out, const std::string& input) const {
  // Same failbit rule as ObjVerbatim: nothing is written for a range outside the input.
  if (!FitsIn(input)) {
    out.setstate(std::ios::failbit);
    return;
  }
  WriteHeader(out, tag_, length_);
  WriteBytes(out, input.data() + offset_, length_);
}
uint64_t ObjBound::EncodedSize() const { return HeaderSize(tag_, length_) + length_; }

// ---- OIDObj ----

OIDObj::OIDObj(uint16_t tag, std::string dotted)
    : tag_(tag),
      content_(EncodeOidContentString(dotted)),
      fromText_(true),
      textState_(kText),
      dotted_(std::move(dotted)) {}

// Starts in state kNoText with fromText_ false, so the dotted text is built lazily by Dotted().
OIDObj::OIDObj(uint16_t tag, std::string content, ParsedContent)
    : tag_(tag), content_(std::move(content)) {}

const std::string& OIDObj::Dotted() const {
  for (;;) {
    // Acquire pairs with the release store in MakeDotted, so a reader that sees kText also sees
    // the finished dotted_.
    uint8_t state = textState_.load(std::memory_order_acquire);
    if (state == kText) return dotted_;
    // Only one reader can move kNoText to kMaking. Example: threads A and B both read kNoText and
    // A's exchange succeeds; B's fails, B loops, sees kMaking, yields, and later returns at kText.
    if (state == kNoText &&
        textState_.compare_exchange_strong(state, kMaking, std::memory_order_acquire)) {
      MakeDotted();
      return dotted_;
    }
    // Another reader is making it; should that one fail, the state is back
    // at kNoText and this reader makes it.
    std::this_thread::yield();
  }
}

void OIDObj::MakeDotted() const {
  try {
    std::string text;
    const auto* data = reinterpret_cast<const uint8_t*>(content_.data());
    // Octets that do not decode leave an empty text. The state still becomes kText, so no reader
    // retries.
    if (!DecodeOidContent(data, content_.size(), text)) text.clear();
    dotted_ = std::move(text);
  } catch (...) {
    // A failed allocation: no text yet, so the next reader tries again
    // instead of waiting for a text that never comes.
    textState_.store(kNoText, std::memory_order_release);
    throw;
  }
  // Published only after dotted_ is fully assigned.
  textState_.store(kText, std::memory_order_release);
}

AObjRef OIDObj::Clone(const std::string&) const {
  // A node built from text is rebuilt from that text. One built from parsed octets copies them, so
  // the clone writes them back byte for byte.
  if (fromText_) return MakeOidObj(tag_, dotted_);
  return MakeOidObjFromContent(tag_, content_);
}
// Points at the dotted text, not at the content octets.
const char* OIDObj::ContentData(const std::string&) const { return Dotted().data(); }
void OIDObj::ToHex(const std::string& input, std::string& out) const {
  Krnl::HexEncode(EncodeToString(*this, input), out);
}
void OIDObj::ToBase64(const std::string& input, std::string& out) const {
  Krnl::Base64Encode(EncodeToString(*this, input), out);
}
Krnl::ByteView OIDObj::ContentView(const std::string&, uint32_t) const {
  const std::string& dotted = Dotted();
  return Krnl::ByteView{&dotted, 0, static_cast<uint32_t>(dotted.size())};
}
std::string OIDObj::ContentString(const std::string&, uint32_t) const { return Dotted(); }
std::string OIDObj::DisplayText(const std::string&) const { return Dotted(); }
// Writes the stored content octets; the dotted text plays no part in the encoding.
void OIDObj::WriteDer(std::ostream& out, const std::string&) const {
  WriteHeader(out, tag_, content_.size());
  WriteBytes(out, content_.data(), content_.size());
}
uint64_t OIDObj::EncodedSize() const { return HeaderSize(tag_, content_.size()) + content_.size(); }

// ---- ObjEmpty ----

AObjRef ObjEmpty::Clone(const std::string&) const { return MakeObjEmpty(tag_); }
Krnl::ByteView ObjEmpty::ContentView(const std::string& input, uint32_t) const {
  // An empty view at the start of the input.
  return Krnl::ByteView{&input, 0, 0};
}
void ObjEmpty::WriteDer(std::ostream& out, const std::string&) const {
  // Only the low byte of the tag is written, so a two-byte tag such as 0x5Fxx comes out as a
  // single byte xx. Two bytes in all, matching EncodedSize.
  out.put(static_cast<char>(tag_ & 0xFF));
  out.put('\0');
}

// ---- CObj ----

void CObj::AddChild(const AObjRef& child) {
  // Most elements have a few children: room for four at once instead of
  // growing through one and two.
  if (children_.capacity() == 0) children_.reserve(4);
  children_.push_back(child);
}

// An empty child (the clone of an ObjVerbatim) is kept as an empty child.
AObjRef CObj::Clone(const std::string& input) const {
  // The constructor takes only the position, so indefiniteSize_ is copied separately below.
  AObjRef copy = MakeCObj(tag_, firstByte_, totalSize_);
  auto* node = static_cast<CObj*>(copy.Get());
  node->indefiniteSize_ = indefiniteSize_;
  node->children_.reserve(children_.size());
  for (const AObjRef& child : children_) {
    // Each child is cloned against the same input. Unset children stay unset, so child indexes
    // match the original.
    node->children_.push_back(child.IsSet() ? child->Clone(input) : AObjRef());
  }
  return copy;
}

// Re-encodes from the children, so an element read with indefinite length comes out with a
// definite length.
void CObj::ToHex(const std::string& input, std::string& out) const {
  Krnl::HexEncode(EncodeToString(*this, input), out);
}
void CObj::ToBase64(const std::string& input, std::string& out) const {
  Krnl::Base64Encode(EncodeToString(*this, input), out);
}

Krnl::ByteView CObj::ContentView(const std::string& input, uint32_t skip) const {
  // Definite length: firstByte_ and totalSize_ bound the view.
  if (!IsIndefinite()) return BoundedView(&input, firstByte_, totalSize_, skip);
  uint64_t size = indefiniteSize_;
  // Zero means the parser never reached the end-of-contents octets, so the children's re-encoded
  // sizes stand in.
  if (size == 0) size = ContentSize();
  // An element whose end was never read reaches at most to the end of the input.
  if (firstByte_ > input.size()) return Krnl::ByteView{&input, 0, 0};
  // Example: firstByte 100, children summing to 50 bytes, input of 120 bytes: the size becomes
  // min(50, 20) = 20, giving the view 100..120.
  size = std::min<uint64_t>(size, input.size() - firstByte_);
  return BoundedView(&input, firstByte_, size, 0);
}

std::string CObj::ContentString(const std::string& input, uint32_t skip) const {
  return ViewString(ContentView(input, skip));
}

const AObjRef* CObj::Child(uint32_t i) const {
  return i < children_.size() ? &children_[i] : nullptr;
}
const AObjRef* CObj::ChildFromEnd(uint32_t i) const {
  // Index 0 is the last child, 1 the one before it.
  return i < children_.size() ? &children_[children_.size() - 1 - i] : nullptr;
}
const AObjRef* CObj::LastChild() const {
  return children_.empty() ? nullptr : &children_.back();
}
const AObjRef* CObj::ConstructedChild(uint32_t i) const {
  for (const AObjRef& child : children_) {
    // Only set, constructed children are counted. Example: with children [int, seq, oid, seq], i =
    // 1 returns the second seq.
    if (child.IsSet() && child->IsConstructed() && i-- == 0) return &child;
  }
  return nullptr;
}
const AObjRef* CObj::ConstructedChildFromEnd(uint32_t i) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (it->IsSet() && (*it)->IsConstructed() && i-- == 0) return &*it;
  }
  return nullptr;
}

bool CObj::ContainsOid(const std::string& dotted) const {
  for (const AObjRef& child : children_) {
    // Depth first; an OIDObj leaf compares its dotted text with `dotted`.
    if (child.IsSet() && child->ContainsOid(dotted)) return true;
  }
  return false;
}

namespace {
bool IsOidChild(const AObjRef& child, const std::string& dotted) {
  // Only tag 6 matches, so an OIDObj carrying another tag is never taken as the key. Dotted() may
  // build the text here.
  return child.IsSet() && child->IsOid() && child->Tag() == 6 &&
         static_cast<const OIDObj*>(child.Get())->Dotted() == dotted;
}
}  // namespace

bool CObj::FindAfterOid(const std::string& dotted, AObjRef& out) const {
  out = AObjRef();
  for (size_t i = 0; i < children_.size(); ++i) {
    const AObjRef& child = children_[i];
    if (!child.IsSet()) continue;
    if (child->IsConstructed()) {
      // A constructed child that finds a match ends the whole search. When it finds none, it has
      // already reset `out`.
      if (child->FindAfterOid(dotted, out)) return true;
    } else if (IsOidChild(child, dotted)) {
      if (i + 1 < children_.size()) {
        out = children_[i + 1];
        return true;
      }
      // A matching OID that is the last child ends the search with false; later siblings are not
      // looked at.
      return false;
    }
  }
  return false;
}

void CObj::CollectAfterOid(const std::string& dotted, AObjList& out) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    const AObjRef& child = children_[i];
    if (!child.IsSet()) continue;
    if (child->IsConstructed()) {
      // Collects every match in the subtree in document order. A matching OID in last place adds
      // nothing, and the scan goes on.
      child->CollectAfterOid(dotted, out);
    } else if (IsOidChild(child, dotted) && i + 1 < children_.size()) {
      out.push_back(children_[i + 1]);
    }
  }
}

uint64_t CObj::ContentSize() const {
  uint64_t sum = 0;
  for (const AObjRef& child : children_) {
    // Recursive: each call walks the whole subtree below this node.
    if (child.IsSet()) sum += child->EncodedSize();
  }
  return sum;
}

void CObj::WriteDer(std::ostream& out, const std::string& input) const {
  // The length written here has to equal the bytes the children then write; that holds as long as
  // each child's EncodedSize matches its WriteDer.
  WriteHeader(out, tag_, ContentSize());
  for (const AObjRef& child : children_) {
    if (child.IsSet()) child->WriteDer(out, input);
  }
}

uint64_t CObj::EncodedSize() const {
  const uint64_t content = ContentSize();
  return HeaderSize(tag_, content) + content;
}

// ---- factories ----

AObjRef MakeObjFull(uint16_t tag, std::string content) {
  return AObjRef::Adopt(new ObjFull(tag, std::move(content)));
}
AObjRef MakeObjBound(uint16_t tag, uint32_t offset, uint32_t length) {
  return AObjRef::Adopt(new ObjBound(tag, offset, length));
}
AObjRef MakeOidObj(uint16_t tag, std::string dotted) {
  return AObjRef::Adopt(new OIDObj(tag, std::move(dotted)));
}
AObjRef MakeOidObjFromContent(uint16_t tag, std::string content) {
  // The ParsedContent tag selects the constructor that keeps the octets exactly as given.
  return AObjRef::Adopt(new OIDObj(tag, std::move(content), OIDObj::ParsedContent{}));
}
AObjRef MakeObjEmpty(uint16_t tag) { return AObjRef::Adopt(new ObjEmpty(tag)); }
AObjRef MakeObjVerbatim(std::string bytes) {
  return AObjRef::Adopt(new ObjVerbatim(std::move(bytes)));
}
AObjRef MakeObjVerbatimBound(uint32_t offset, uint32_t length) {
  return AObjRef::Adopt(new ObjVerbatim(offset, length));
}
// A totalSize of 0 marks an element read with indefinite length (see IsIndefinite).
AObjRef MakeCObj(uint16_t tag, uint32_t firstByte, uint32_t totalSize) {
  return AObjRef::Adopt(new CObj(tag, firstByte, totalSize));
}

}  // namespace asn1
