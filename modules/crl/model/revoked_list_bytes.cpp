#include "modules/crl/model/revoked_list_bytes.h"

#include <algorithm>
#include <string_view>

#include "kernel/asn1/der_header.h"
#include "kernel/asn1/oid_text.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/asn1/tags.h"

namespace crl {

namespace {

// The revoked list sits at depth 3 (CertificateList, tbsCertList, list).
constexpr unsigned kListDepth = 3;
// DER of the OID 2.5.29.21 (id-ce-cRLReasons).
constexpr std::string_view kReasonOidContent("\x55\x1D\x15", 3);

// One element inside a bounded range of bytes.
struct Element {
  uint8_t first = 0;         // first tag byte
  bool constructed = false;  // read as constructed by the parser
  std::string_view content;
  size_t total = 0;
};

// Reads the element at `at` of `bytes` as the parser's header reader does
// (asn1::ReadDerHeader); false for anything it refuses and for what this
// reader does not handle: indefinite lengths and two-byte tags.
inline bool Read(std::string_view bytes, size_t at, Element& out) {
  const size_t avail = bytes.size() - at;
  if (at >= bytes.size() || avail < 2) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  const uint8_t first = data[0];
  // Tag number 31: the two-byte tags 5F xx / 7F xx (not here) or a form the
  // parser refuses.
  if ((first & 0x1F) == 0x1F) return false;
  size_t header = 2;
  uint64_t length = data[1];
  if (length >= 0x80) {
    // 0x80 indefinite (not here), 0x89.. refused; long form of 1 to 8
    // octets, leading zeros allowed as the parser allows them.
    const size_t count = length & 0x7F;
    if (count == 0 || count > 8 || avail - 2 < count) return false;
    length = 0;
    for (size_t i = 0; i < count; ++i) length = (length << 8) | data[2 + i];
    header += count;
  }
  if (length > avail - header) return false;
  out.first = first;
  // 0x37 has the constructed bit but is read as a primitive.
  out.constructed = (first & 0x20) != 0 && first != 0x37;
  out.content = bytes.substr(at + header, static_cast<size_t>(length));
  out.total = header + static_cast<size_t>(length);
  return true;
}

// The OBJECT IDENTIFIER content the parser accepts (asn1::DecodeOidContent
// without building the text): the minimal encoding, every subidentifier
// finished and at most kMaxOidArcOctets long.
bool OidContentValid(std::string_view content) {
  if (content.empty() || (static_cast<uint8_t>(content.back()) & 0x80) != 0) return false;
  size_t arcStart = 0;
  for (size_t i = 0; i < content.size(); ++i) {
    const auto b = static_cast<uint8_t>(content[i]);
    if (i == arcStart && b == 0x80) return false;
    if ((b & 0x80) == 0) {
      if (i - arcStart + 1 > asn1::kMaxOidArcOctets) return false;
      arcStart = i + 1;
    }
  }
  return true;
}

// A primitive element the parser's tree builder accepts: end-of-contents
// only inside indefinite elements, NULL without content, well-formed OIDs.
bool PrimitiveAcceptable(const Element& e) {
  if (e.first == 0x00) return false;
  if (e.first == asn1::kTagNull) return e.content.empty();
  if (e.first == asn1::kTagOid) return OidContentValid(e.content);
  return true;
}

// Every element of `bytes`, recursively, is one the parser accepts, within
// its nesting cap.
bool Acceptable(std::string_view bytes, unsigned depth) {
  for (size_t at = 0; at < bytes.size();) {
    Element e;
    if (!Read(bytes, at, e)) return false;
    if (e.constructed) {
      if (depth + 1 > asn1::kMaxNestingDepth || !Acceptable(e.content, depth + 1)) return false;
    } else if (!PrimitiveAcceptable(e)) {
      return false;
    }
    at += e.total;
  }
  return true;
}

// The children of a constructed element's content, up to `max`.
size_t Children(std::string_view content, Element* out, size_t max) {
  size_t n = 0;
  for (size_t at = 0; at < content.size() && n < max; ++n) {
    if (!Read(content, at, out[n])) return n;
    at += out[n].total;
  }
  return n;
}

// The CRLReason code in an extnValue's content as the node walk reads it
// (Krnl::DerPrimitiveText of the content, then its first octet when the
// tag is ENUMERATED): one complete definite ENUMERATED element with content.
uint8_t ReasonCodeOf(std::string_view value) {
  if (value.empty() || static_cast<uint8_t>(value[0]) != asn1::kTagEnumerated) return kNoReason;
  asn1::DerHeader header;
  if (asn1::ReadDerHeader(reinterpret_cast<const uint8_t*>(value.data()), value.size(), header) !=
          asn1::HeaderStatus::kOk ||
      header.indefinite || header.length == 0 ||
      header.headerSize + header.length != value.size()) {
    return kNoReason;
  }
  return static_cast<uint8_t>(value[header.headerSize]);
}

// The reason of an entry's crlEntryExtensions, as CrlEntryReasonCode reads
// it from the nodes; false when the value is one this reader leaves to the
// node walk. The extensions were found acceptable before.
//   Extension ::= SEQUENCE { extnID OBJECT IDENTIFIER,
//                            critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
bool ReasonOf(std::string_view extensions, uint8_t& reason) {
  reason = kNoReason;
  for (size_t at = 0; at < extensions.size();) {
    Element extension;
    if (!Read(extensions, at, extension)) return false;
    at += extension.total;
    if (!extension.constructed) continue;
    Element parts[3];
    const size_t n = Children(extension.content, parts, 3);
    if (n == 0 || parts[0].first != asn1::kTagOid) continue;
    const size_t valueAt = n > 1 && parts[1].first == asn1::kTagBoolean ? 2 : 1;
    if (valueAt >= n) continue;
    // A valid OID's content is its one minimal encoding: 2.5.29.21 is
    // exactly these three octets.
    if (parts[0].content != kReasonOidContent) continue;
    const Element& value = parts[valueAt];
    if (value.constructed) return true;  // no reason
    // An OID node's content reads as its dotted text: left to the nodes.
    if (value.first == asn1::kTagOid) return false;
    reason = ReasonCodeOf(value.content);
    return true;
  }
  return true;
}

}  // namespace

bool PlanRevokedListSkip(const std::string& der, unsigned* lengthLimit) {
  const std::string_view all(der);
  Element root;
  if (all.empty() || !Read(all, 0, root) || !root.constructed) return false;
  uint64_t largestOther = 0;
  uint64_t listTotal = 0;
  bool tbsSeen = false;
  for (size_t at = 0; at < root.content.size();) {
    Element child;  // depth 2
    if (!Read(root.content, at, child)) return false;
    at += child.total;
    if (!child.constructed) continue;
    const bool isTbs = !tbsSeen;
    tbsSeen = true;
    size_t constructedCount = 0;
    for (size_t inner = 0; inner < child.content.size();) {
      Element element;  // depth 3
      if (!Read(child.content, inner, element)) return false;
      inner += element.total;
      if (!element.constructed) continue;
      // The driver's revokedCertificates: the tbsCertList's third
      // constructed element with the SEQUENCE bits.
      if (isTbs && constructedCount == 2 && (element.first & 0x30) == 0x30) {
        listTotal = element.total;
      } else {
        largestOther = std::max<uint64_t>(largestOther, element.total);
      }
      if (isTbs) ++constructedCount;
    }
  }
  if (listTotal == 0 || listTotal <= largestOther) return false;
  *lengthLimit = static_cast<unsigned>(std::max<uint64_t>(largestOther, 1));
  return true;
}

bool AddRevokedListBytes(const std::string& der, uint64_t offset, RevokedSerialIndex& index) {
  if (offset >= der.size()) return false;
  Element list;
  if (!Read(der, static_cast<size_t>(offset), list) || !list.constructed) return false;
  // An entry with a serial and a date takes at least 20 bytes. Serials and
  // times stay in `der`: nothing is copied.
  index.Reserve(list.content.size() / 20, 0);
  constexpr unsigned kEntryDepth = kListDepth + 1;  // the entries' elements
  for (size_t at = 0; at < list.content.size();) {
    Element entry;
    if (!Read(list.content, at, entry)) return false;
    at += entry.total;
    if (!entry.constructed) {
      if (!PrimitiveAcceptable(entry)) return false;
      continue;
    }
    //   SEQUENCE { userCertificate, revocationDate, crlEntryExtensions OPTIONAL }
    // One pass over the entry's elements: each is checked as the parser
    // would check it, and the first three are kept.
    Element parts[3];
    size_t n = 0;
    for (size_t inner = 0; inner < entry.content.size();) {
      Element part;
      if (!Read(entry.content, inner, part)) return false;
      inner += part.total;
      if (part.constructed) {
        if (kEntryDepth + 1 > asn1::kMaxNestingDepth ||
            !Acceptable(part.content, kEntryDepth + 1)) {
          return false;
        }
      } else if (!PrimitiveAcceptable(part)) {
        return false;
      }
      if (n < 3) parts[n++] = part;
    }
    if (n == 0 || parts[0].first != asn1::kTagInteger) continue;
    std::string_view time;
    if (n > 1 &&
        (parts[1].first == asn1::kTagUtcTime || parts[1].first == asn1::kTagGeneralizedTime)) {
      time = parts[1].content;
    }
    uint8_t reason = kNoReason;
    if (n > 2 && parts[2].constructed && !ReasonOf(parts[2].content, reason)) return false;
    index.Add(parts[0].content, time, reason);
  }
  return true;
}

}  // namespace crl
