#include "kernel/asn1/parse_der.h"

#include <array>
#include <limits>
#include <new>

#include "kernel/asn1/der_header.h"
#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/oid_text.h"

namespace asn1 {
namespace {

// Primitive contents of up to this many bytes are copied into the node;
// longer ones are referred to by offset into the input.
constexpr uint64_t kMaxCopiedContent = 8;
// Skipped content up to this size is copied into its verbatim node.
constexpr uint64_t kMaxCopiedVerbatim = 64 * 1024;

// One open constructed element.
struct ParseFrame {
  CObj* node;
  bool definite;
  // Absolute end of the element (definite), or the end of the nearest
  // enclosing definite element or of the input (indefinite): nothing inside
  // the element may reach past it.
  uint64_t end;
};

struct DecodeError {};

class DerTreeBuilder {
 public:
  DerTreeBuilder(const std::string& input, ParseResult& result, unsigned depthLimit,
                 unsigned lengthLimit)
      : input_(input),
        data_(reinterpret_cast<const uint8_t*>(input.data())),
        size_(input.size()),
        result_(result),
        depthLimit_(depthLimit),
        lengthLimit_(lengthLimit) {}

  // Throws DecodeError on malformed input.
  void Run() {
    while (pos_ < size_ && !done_) Step();
    CloseFinished();
    // Input that ends inside an open element (only an indefinite-length one
    // can, since every definite length was checked against the input).
    if (!stack_.empty()) throw DecodeError{};
  }

 private:
  // Bound for the next element: the innermost frame's end, or the input's.
  uint64_t Limit() const { return stack_.empty() ? size_ : stack_.back().end; }

  void CloseFinished() {
    while (!stack_.empty() && stack_.back().definite && pos_ == stack_.back().end) {
      stack_.pop_back();
    }
  }

  DerHeader ReadHeader() {
    DerHeader header;
    const uint64_t limit = Limit();
    if (ReadDerHeader(data_ + pos_, limit - pos_, header) != HeaderStatus::kOk) {
      throw DecodeError{};
    }
    return header;
  }

  void Step() {
    CloseFinished();
    if (stack_.empty() && result_.tree.IsSet()) {
      // The first top-level element is complete: ignore what follows.
      done_ = true;
      return;
    }
    const uint64_t position = pos_;
    const DerHeader header = ReadHeader();
    const uint8_t first = data_[position];
    const uint64_t total = header.headerSize + header.length;

    if (first == 0x67) {
      if (header.indefinite) throw DecodeError{};
      Open(header, position);
    } else if (first == 0x5F || first == 0x7F) {
      if (header.indefinite) throw DecodeError{};
      const uint8_t second = static_cast<uint8_t>(header.tag & 0xFF);
      if (first == 0x7F &&
          (second == 0x21 || second == 0x4E || second == 0x49 || second == 0x4C)) {
        Open(header, position);
      } else {
        AddLeaf(MakeObjBound(header.tag, static_cast<uint32_t>(position + header.headerSize),
                             static_cast<uint32_t>(header.length)),
                total);
      }
    } else if ((first & 0x20) != 0 && first != 0x37) {
      Open(header, position);
    } else if (first == 0x06) {
      if (header.indefinite || stack_.empty()) throw DecodeError{};
      // The content octets are kept as they are; the dotted text is made
      // only when someone asks for it.
      const uint8_t* content = data_ + position + header.headerSize;
      if (!IsValidOidContent(content, header.length)) throw DecodeError{};
      AddLeaf(MakeOidObjFromContent(6, input_.substr(position + header.headerSize, header.length)),
              total);
    } else {
      // Primitive, and 0x37, which is read as a primitive.
      if (stack_.empty() || header.indefinite) throw DecodeError{};
      if (first == 0x00) {
        EndOfContents(header);
      } else if (first == 0x05) {
        if (header.length != 0) throw DecodeError{};  // NULL has no content
        AddLeaf(MakeObjEmpty(5), total);
      } else if (header.length <= kMaxCopiedContent) {
        AddLeaf(MakeObjFull(header.tag,
                            input_.substr(position + header.headerSize, header.length)),
                total);
      } else {
        AddLeaf(MakeObjBound(header.tag, static_cast<uint32_t>(position + header.headerSize),
                             static_cast<uint32_t>(header.length)),
                total);
      }
    }
  }

  void AddLeaf(AObjRef node, uint64_t total) {
    if (stack_.empty()) throw DecodeError{};
    stack_.back().node->AddChild(node);
    pos_ += total;
  }

  // 00 00 closes the innermost element, which must have indefinite length.
  void EndOfContents(const DerHeader& header) {
    if (header.length != 0 || stack_.back().definite) throw DecodeError{};
    pos_ += header.headerSize;
    CObj* node = stack_.back().node;
    node->SetIndefiniteSize(static_cast<uint32_t>(pos_ - node->FirstByte()));
    stack_.pop_back();
    if (stack_.empty()) done_ = true;  // the top-level element ended
  }

  void Open(const DerHeader& header, uint64_t position) {
    if (stack_.size() >= kMaxNestingDepth) throw DecodeError{};
    const bool definite = !header.indefinite;
    const uint64_t total = definite ? header.headerSize + header.length : 0;
    AObjRef ref = MakeCObj(header.tag, static_cast<uint32_t>(position),
                           static_cast<uint32_t>(total));
    auto* node = static_cast<CObj*>(ref.Get());
    if (stack_.empty()) {
      result_.tree = ref;
    } else {
      stack_.back().node->AddChild(ref);
    }
    const uint64_t end = definite ? position + total : Limit();
    stack_.push_back(ParseFrame{node, definite, end});
    pos_ = position + header.headerSize;

    if (definite && lengthLimit_ != 0 && total > lengthLimit_ &&
        stack_.size() > depthLimit_) {
      // Large skipped content stays in the input (the node refers to it);
      // small content is copied as before.
      node->AddChild(header.length <= kMaxCopiedVerbatim
                         ? MakeObjVerbatim(input_.substr(pos_, header.length))
                         : MakeObjVerbatimBound(static_cast<uint32_t>(pos_),
                                                static_cast<uint32_t>(header.length)));
      pos_ = end;
      result_.complete = false;
    }
  }

  const std::string& input_;
  const uint8_t* data_;
  const uint64_t size_;
  ParseResult& result_;
  const unsigned depthLimit_;
  const unsigned lengthLimit_;
  // The open elements, innermost last; at most kMaxNestingDepth, so kept
  // inline instead of allocated per parse.
  class FrameStack {
   public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    ParseFrame& back() { return frames_[size_ - 1]; }
    const ParseFrame& back() const { return frames_[size_ - 1]; }
    void push_back(const ParseFrame& frame) { frames_[size_++] = frame; }
    void pop_back() { --size_; }

   private:
    std::array<ParseFrame, kMaxNestingDepth> frames_;
    size_t size_ = 0;
  };
  FrameStack stack_;
  uint64_t pos_ = 0;
  bool done_ = false;
};

}  // namespace

bool ParseDerTree(const std::string& input, ParseResult* result, const unsigned* depthLimit,
                  const unsigned* lengthLimit) {
  if (result == nullptr || input.empty()) return false;
  result->tree = AObjRef();
  result->complete = true;
  // Node positions and sizes are 32-bit.
  if (input.size() > std::numeric_limits<uint32_t>::max()) {
    result->complete = false;
    return false;
  }
  try {
    DerTreeBuilder builder(input, *result, depthLimit != nullptr ? *depthLimit : 0,
                           lengthLimit != nullptr ? *lengthLimit : 0);
    builder.Run();
    return true;
  } catch (const std::bad_alloc&) {
    // Out of memory says nothing about the input: taken for input that
    // does not parse, it would read as an absent extension, or a list
    // compared under an empty issuer.
    result->complete = false;
    throw;
  } catch (...) {
    result->complete = false;
    return false;
  }
}

bool CParseDER::Parse(const std::string& input, ParseResult* result, const unsigned* depthLimit,
                      const unsigned* lengthLimit) {
  return ParseDerTree(input, result, depthLimit, lengthLimit);
}

Krnl::RefPtr<CAbstrParser> CreateDerParser() {
  return Krnl::RefPtr<CAbstrParser>::Adopt(new CParseDER());
}

}  // namespace asn1
