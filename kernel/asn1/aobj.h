// asn1::AObj: the node interface of a parsed or built ASN.1 tree.
//
// Most nodes do not copy their bytes: they refer to the input string they
// were parsed from by offset. Every operation that reads bytes therefore
// takes that input string; a tree is meaningful only together with it.
// Children are shared through RefPtr. A child reference returned by the
// getters points at the RefPtr inside the parent's child vector and stays
// valid while that vector is unchanged.
//
// Operations that recurse (clone, writer, size, OID searches, destruction)
// recurse once per nesting level; parsed trees are at most
// asn1::kMaxNestingDepth levels deep (parse_der.h).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/core/byte_view.h"
#include "kernel/core/ref_ptr.h"

namespace asn1 {

class AObj;
using AObjRef = Krnl::RefPtr<AObj>;
using AObjList = std::vector<AObjRef>;

// Tag of a node that has none of its own (ObjVerbatim).
inline constexpr uint16_t kNoTag = 0xFFFF;

class AObj {
 public:
  AObj() = default;
  AObj(const AObj&) = delete;
  AObj& operator=(const AObj&) = delete;
  virtual ~AObj() = default;

  // Appends a child; only constructed nodes have children.
  virtual void AddChild(const AObjRef& child) = 0;
  // Deep copy that no longer refers to `input`.
  virtual AObjRef Clone(const std::string& input) const = 0;
  virtual bool IsConstructed() const = 0;
  virtual bool IsOid() const = 0;
  virtual uint16_t Tag() const = 0;
  // The child vector of a constructed node, NULL otherwise.
  virtual AObjList* Children() = 0;
  virtual const AObjList* Children() const = 0;
  // The content bytes (ContentView gives their extent); NULL when the node
  // has none or its content lies outside `input`.
  virtual const char* ContentData(const std::string& input) const = 0;
  // Upper-case hex / Base64 of the node's bytes; `out` unchanged without bytes.
  virtual void ToHex(const std::string& input, std::string& out) const = 0;
  virtual void ToBase64(const std::string& input, std::string& out) const = 0;
  // View of the node's bytes; `skip` bytes left out at the front. Never
  // reaches past the string it points to.
  virtual Krnl::ByteView ContentView(const std::string& input, uint32_t skip) const = 0;
  virtual std::string ContentString(const std::string& input, uint32_t skip) const = 0;
  // XML-safe display text (AsnTextToXml) of a string node, the dotted text of
  // an OID, empty otherwise.
  virtual std::string DisplayText(const std::string& input) const = 0;

  // Child getters (0-based); NULL when there is no such child.
  virtual const AObjRef* ConstructedChild(uint32_t i) const = 0;
  virtual const AObjRef* ConstructedChildFromEnd(uint32_t i) const = 0;
  virtual const AObjRef* LastChild() const = 0;
  virtual const AObjRef* Child(uint32_t i) const = 0;
  virtual const AObjRef* ChildFromEnd(uint32_t i) const = 0;

  // Position in the input (content of ObjBound, first byte of CObj), or -1.
  virtual int64_t Offset() const = 0;
  // Content length (ObjFull, ObjBound, ObjEmpty), whole encoded size as read
  // (CObj; 0 for indefinite length), or -1.
  virtual int64_t Length() const = 0;

  // OID searches by dotted text (exact equality).
  virtual bool ContainsOid(const std::string& dotted) const = 0;
  virtual bool FindAfterOid(const std::string& dotted, AObjRef& out) const = 0;
  virtual void CollectAfterOid(const std::string& dotted, AObjList& out) const = 0;

  // DER encoding with definite lengths. A node whose bytes lie outside
  // `input` writes nothing and sets failbit on `out`.
  virtual void WriteDer(std::ostream& out, const std::string& input) const = 0;
  // Size of what WriteDer writes.
  virtual uint64_t EncodedSize() const = 0;
};

// Returns the node's whole DER encoding as a string (WriteDer into a buffer).
std::string EncodeToString(const AObj& node, const std::string& input);

}  // namespace asn1
