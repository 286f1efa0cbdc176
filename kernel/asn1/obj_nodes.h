// The six node classes of the ASN.1 tree and their factories.
//
//   ObjVerbatim  bytes kept as they are (content the parser did not descend into)
//   ObjFull      primitive owning its content
//   ObjBound     primitive whose content lies in the input at offset/length
//   OIDObj       OBJECT IDENTIFIER: its content octets, and its dotted text
//                ("1.2.840.113549.1.1.11")
//   ObjEmpty     node without content (NULL)
//   CObj         constructed node with children
//
// Tags are 16-bit: one-byte tags are their byte, the two-byte application
// tags 5F xx / 7F xx are stored as 0x5Fxx / 0x7Fxx. Nodes are made only
// through the Make* factories.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/asn1/aobj.h"

namespace asn1 {

// Defaults shared by the leaf classes: no children, no OID searches.
class LeafObj : public AObj {
 public:
  void AddChild(const AObjRef& child) override;
  bool IsConstructed() const override { return false; }
  bool IsOid() const override { return false; }
  AObjList* Children() override { return nullptr; }
  const AObjList* Children() const override { return nullptr; }
  const AObjRef* ConstructedChild(uint32_t i) const override;
  const AObjRef* ConstructedChildFromEnd(uint32_t i) const override;
  const AObjRef* LastChild() const override;
  const AObjRef* Child(uint32_t i) const override;
  const AObjRef* ChildFromEnd(uint32_t i) const override;
  bool ContainsOid(const std::string& dotted) const override;
  bool FindAfterOid(const std::string& dotted, AObjRef& out) const override;
  void CollectAfterOid(const std::string& dotted, AObjList& out) const override;
};

// Either owns its bytes, or (for large content the parser left undecoded)
// refers to them in the input at offset/length, as ObjBound does: a list of
// tens of megabytes is not copied only to be dropped again.
class ObjVerbatim final : public LeafObj {
 public:
  explicit ObjVerbatim(std::string raw) : raw_(std::move(raw)) {}
  ObjVerbatim(uint32_t offset, uint32_t length) : bound_(true), offset_(offset), length_(length) {}
  AObjRef Clone(const std::string& input) const override;
  uint16_t Tag() const override { return kNoTag; }
  const char* ContentData(const std::string& input) const override;
  void ToHex(const std::string& input, std::string& out) const override;
  void ToBase64(const std::string& input, std::string& out) const override;
  Krnl::ByteView ContentView(const std::string& input, uint32_t skip) const override;
  std::string ContentString(const std::string& input, uint32_t skip) const override;
  std::string DisplayText(const std::string& input) const override;
  int64_t Offset() const override { return -1; }
  int64_t Length() const override { return -1; }
  void WriteDer(std::ostream& out, const std::string& input) const override;
  uint64_t EncodedSize() const override { return bound_ ? length_ : raw_.size(); }

  // The owned bytes; empty for a node that refers to the input.
  const std::string& Raw() const { return raw_; }
  bool IsBound() const { return bound_; }

 private:
  // The bytes: the owned ones, or the input's range (empty when it does not
  // lie inside `input`).
  std::string_view Bytes(const std::string& input) const;

  std::string raw_;
  bool bound_ = false;
  uint32_t offset_ = 0;
  uint32_t length_ = 0;
};

class ObjFull final : public LeafObj {
 public:
  ObjFull(uint16_t tag, std::string content) : tag_(tag), content_(std::move(content)) {}
  AObjRef Clone(const std::string& input) const override;
  uint16_t Tag() const override { return tag_; }
  const char* ContentData(const std::string& input) const override;
  void ToHex(const std::string& input, std::string& out) const override;
  void ToBase64(const std::string& input, std::string& out) const override;
  Krnl::ByteView ContentView(const std::string& input, uint32_t skip) const override;
  std::string ContentString(const std::string& input, uint32_t skip) const override;
  std::string DisplayText(const std::string& input) const override;
  int64_t Offset() const override { return -1; }
  int64_t Length() const override { return static_cast<int64_t>(content_.size()); }
  void WriteDer(std::ostream& out, const std::string& input) const override;
  uint64_t EncodedSize() const override;

  const std::string& Content() const { return content_; }

 private:
  uint16_t tag_;
  std::string content_;
};

class ObjBound final : public LeafObj {
 public:
  ObjBound(uint16_t tag, uint32_t offset, uint32_t length)
      : tag_(tag), offset_(offset), length_(length) {}
  AObjRef Clone(const std::string& input) const override;
  uint16_t Tag() const override { return tag_; }
  const char* ContentData(const std::string& input) const override;
  void ToHex(const std::string& input, std::string& out) const override;
  void ToBase64(const std::string& input, std::string& out) const override;
  Krnl::ByteView ContentView(const std::string& input, uint32_t skip) const override;
  std::string ContentString(const std::string& input, uint32_t skip) const override;
  std::string DisplayText(const std::string& input) const override;
  int64_t Offset() const override { return offset_; }
  int64_t Length() const override { return length_; }
  void WriteDer(std::ostream& out, const std::string& input) const override;
  uint64_t EncodedSize() const override;

  // True when offset + length lies inside `input`.
  bool FitsIn(const std::string& input) const {
    return uint64_t{offset_} + length_ <= input.size();
  }

 private:
  uint16_t tag_;
  uint32_t offset_;
  uint32_t length_;
};

class OIDObj final : public LeafObj {
 public:
  // From dotted text (the request builders): the content octets are encoded
  // once here.
  OIDObj(uint16_t tag, std::string dotted);
  // From content octets as parsed, which IsValidOidContent accepts: they are
  // written back as they are, and the dotted text is made on first request.
  struct ParsedContent {};
  OIDObj(uint16_t tag, std::string content, ParsedContent);
  AObjRef Clone(const std::string& input) const override;
  bool IsOid() const override { return true; }
  uint16_t Tag() const override { return tag_; }
  const char* ContentData(const std::string& input) const override;
  void ToHex(const std::string& input, std::string& out) const override;
  void ToBase64(const std::string& input, std::string& out) const override;
  Krnl::ByteView ContentView(const std::string& input, uint32_t skip) const override;
  std::string ContentString(const std::string& input, uint32_t skip) const override;
  std::string DisplayText(const std::string& input) const override;
  int64_t Offset() const override { return -1; }
  int64_t Length() const override { return -1; }
  bool ContainsOid(const std::string& dotted) const override { return Dotted() == dotted; }
  void WriteDer(std::ostream& out, const std::string& input) const override;
  uint64_t EncodedSize() const override;

  // The dotted text ("1.2.840.113549.1.1.11"). Made at most once, also when
  // several threads read the tree at the same time; the string stays where
  // it is as long as the node. A failed allocation propagates and leaves no
  // text, so a later read makes it.
  const std::string& Dotted() const;

 private:
  uint16_t tag_;
  std::string content_;
  // Called in state kMaking: makes the text and moves to kText, or, when
  // that throws, back to kNoText and rethrows.
  void MakeDotted() const;

  // The text's state: kNoText, kMaking (one reader writes it), kText.
  // Readers that find it being made wait the few microseconds it takes.
  static constexpr uint8_t kNoText = 0;
  static constexpr uint8_t kMaking = 1;
  static constexpr uint8_t kText = 2;
  bool fromText_ = false;  // built from dotted text: its clone keeps that text
  mutable std::atomic<uint8_t> textState_{kNoText};
  mutable std::string dotted_;
};

class ObjEmpty final : public LeafObj {
 public:
  explicit ObjEmpty(uint16_t tag) : tag_(tag) {}
  AObjRef Clone(const std::string& input) const override;
  uint16_t Tag() const override { return tag_; }
  const char* ContentData(const std::string&) const override { return nullptr; }
  void ToHex(const std::string&, std::string&) const override {}
  void ToBase64(const std::string&, std::string&) const override {}
  Krnl::ByteView ContentView(const std::string& input, uint32_t skip) const override;
  std::string ContentString(const std::string&, uint32_t) const override { return {}; }
  std::string DisplayText(const std::string&) const override { return {}; }
  int64_t Offset() const override { return -1; }
  int64_t Length() const override { return 0; }
  // Always the low byte of the tag and 00.
  void WriteDer(std::ostream& out, const std::string& input) const override;
  uint64_t EncodedSize() const override { return 2; }

 private:
  uint16_t tag_;
};

class CObj final : public AObj {
 public:
  CObj(uint16_t tag, uint32_t firstByte, uint32_t totalSize)
      : tag_(tag), firstByte_(firstByte), totalSize_(totalSize) {}
  void AddChild(const AObjRef& child) override;
  AObjRef Clone(const std::string& input) const override;
  bool IsConstructed() const override { return true; }
  bool IsOid() const override { return false; }
  uint16_t Tag() const override { return tag_; }
  AObjList* Children() override { return &children_; }
  const AObjList* Children() const override { return &children_; }
  const char* ContentData(const std::string&) const override { return nullptr; }
  void ToHex(const std::string& input, std::string& out) const override;
  void ToBase64(const std::string& input, std::string& out) const override;
  // Definite length: the element's encoding from its first byte, `skip`
  // bytes left out. Indefinite length: the element's encoding up to and
  // including its end-of-contents octets (`skip` is ignored); when its end
  // was never read, as far as the sizes of its children reach.
  Krnl::ByteView ContentView(const std::string& input, uint32_t skip) const override;
  std::string ContentString(const std::string& input, uint32_t skip) const override;
  std::string DisplayText(const std::string&) const override { return {}; }
  const AObjRef* ConstructedChild(uint32_t i) const override;
  const AObjRef* ConstructedChildFromEnd(uint32_t i) const override;
  const AObjRef* LastChild() const override;
  const AObjRef* Child(uint32_t i) const override;
  const AObjRef* ChildFromEnd(uint32_t i) const override;
  int64_t Offset() const override { return firstByte_; }
  int64_t Length() const override { return totalSize_; }
  bool ContainsOid(const std::string& dotted) const override;
  bool FindAfterOid(const std::string& dotted, AObjRef& out) const override;
  void CollectAfterOid(const std::string& dotted, AObjList& out) const override;
  // Always definite length: the sum of the children's EncodedSize.
  void WriteDer(std::ostream& out, const std::string& input) const override;
  uint64_t EncodedSize() const override;

  uint32_t FirstByte() const { return firstByte_; }
  uint32_t TotalSize() const { return totalSize_; }
  bool IsIndefinite() const { return totalSize_ == 0; }
  // For an element read with indefinite length: its encoded size as read,
  // end-of-contents included, once the parser has met its end (0 before).
  uint32_t IndefiniteSize() const { return indefiniteSize_; }
  void SetIndefiniteSize(uint32_t size) { indefiniteSize_ = size; }

 private:
  uint64_t ContentSize() const;

  uint16_t tag_;
  AObjList children_;
  uint32_t firstByte_;
  uint32_t totalSize_;
  uint32_t indefiniteSize_ = 0;
};

// Factories: each returns the new node in a RefPtr with count 1.
AObjRef MakeObjFull(uint16_t tag, std::string content);
AObjRef MakeObjBound(uint16_t tag, uint32_t offset, uint32_t length);
AObjRef MakeOidObj(uint16_t tag, std::string dotted);
// An OBJECT IDENTIFIER from its content octets, which IsValidOidContent
// (oid_text.h) must accept.
AObjRef MakeOidObjFromContent(uint16_t tag, std::string content);
AObjRef MakeObjEmpty(uint16_t tag);
AObjRef MakeObjVerbatim(std::string bytes);
// A verbatim node over input[offset, offset + length).
AObjRef MakeObjVerbatimBound(uint32_t offset, uint32_t length);
AObjRef MakeCObj(uint16_t tag, uint32_t firstByte, uint32_t totalSize);

}  // namespace asn1
