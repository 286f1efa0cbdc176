#include "kernel/asn1/der_writer.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "kernel/asn1/obj_nodes.h"

namespace asn1 {
namespace {

// An unsigned number of any size as base-2^32 limbs, least significant first.
class BinaryNumber {
 public:
  // this = this * mul + add
  void MulAdd(uint32_t mul, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& limb : limbs_) {
      const uint64_t v = uint64_t{limb} * mul + carry;
      limb = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }
  // this = this + add
  void Add(uint64_t add) {
    for (uint32_t& limb : limbs_) {
      if (add == 0) return;
      const uint64_t v = uint64_t{limb} + (add & 0xFFFFFFFFu);
      limb = static_cast<uint32_t>(v);
      add = (add >> 32) + (v >> 32);
    }
    while (add != 0) {
      limbs_.push_back(static_cast<uint32_t>(add));
      add >>= 32;
    }
  }
  unsigned BitLength() const {
    for (size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != 0) {
        unsigned bits = 0;
        for (uint32_t v = limbs_[i]; v != 0; v >>= 1) ++bits;
        return static_cast<unsigned>(i * 32 + bits);
      }
    }
    return 0;
  }
  uint64_t Low64() const {
    uint64_t v = 0;
    if (!limbs_.empty()) v = limbs_[0];
    if (limbs_.size() > 1) v |= uint64_t{limbs_[1]} << 32;
    return v;
  }
  unsigned Bit(unsigned index) const {
    const size_t limb = index / 32;
    return limb < limbs_.size() ? (limbs_[limb] >> (index % 32)) & 1u : 0u;
  }

 private:
  std::vector<uint32_t> limbs_;
};

// The leading decimal digits of an arc (after optional blanks and "+"), as a
// number of any size; anything else counts as 0, as atol would read it.
BinaryNumber ParseArc(std::string_view arc) {
  size_t i = 0;
  while (i < arc.size() && (arc[i] == ' ' || arc[i] == '\t')) ++i;
  if (i < arc.size() && arc[i] == '+') ++i;
  BinaryNumber number;
  uint32_t chunk = 0;
  uint32_t scale = 1;
  for (; i < arc.size() && arc[i] >= '0' && arc[i] <= '9'; ++i) {
    chunk = chunk * 10 + static_cast<uint32_t>(arc[i] - '0');
    scale *= 10;
    if (scale == 1000000000u) {
      number.MulAdd(scale, chunk);
      chunk = 0;
      scale = 1;
    }
  }
  if (scale != 1) number.MulAdd(scale, chunk);
  return number;
}

// Base-128 digits, most significant first, bit 0x80 on all but the last.
void WriteBase128(const BinaryNumber& value, std::ostream& out) {
  const unsigned bits = value.BitLength();
  if (bits <= 64) {
    uint64_t v = value.Low64();
    char digits[10];
    unsigned n = 0;
    do {
      digits[n++] = static_cast<char>(v & 0x7F);
      v >>= 7;
    } while (v != 0);
    while (n-- > 0) out.put(static_cast<char>(digits[n] | (n != 0 ? 0x80 : 0)));
    return;
  }
  const unsigned groups = bits == 0 ? 1 : (bits + 6) / 7;
  for (unsigned g = groups; g-- > 0;) {
    unsigned digit = 0;
    for (unsigned b = 0; b < 7; ++b) digit |= value.Bit(g * 7 + b) << b;
    if (g != 0) digit |= 0x80;
    out.put(static_cast<char>(digit));
  }
}

}  // namespace

std::string DerLengthOctets(uint64_t length) {
  std::string out;
  if (length < 0x80) {
    out.push_back(static_cast<char>(length));
    return out;
  }
  unsigned n = 0;
  for (uint64_t v = length; v != 0; v >>= 8) ++n;
  out.push_back(static_cast<char>(0x80 + n));
  for (unsigned i = n; i-- > 0;) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  return out;
}

void WriteTag(std::ostream& out, uint16_t tag) {
  if (tag > 0xFF) out.put(static_cast<char>(tag >> 8));
  out.put(static_cast<char>(tag & 0xFF));
}

void EncodeOidContent(const std::string& dotted, std::ostream& out) {
  std::vector<std::string_view> arcs;
  std::string_view rest(dotted);
  while (true) {
    const size_t dot = rest.find('.');
    arcs.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (arcs.size() < 2) return;
  // First two arcs: first * 40 + second.
  BinaryNumber first = ParseArc(arcs[0]);
  BinaryNumber combined = ParseArc(arcs[1]);
  // The first arc is 0, 1 or 2 in any valid text; a larger one is taken
  // modulo 2^32, as the C library's 32-bit atol would.
  uint32_t firstValue = 0;
  for (unsigned b = 0; b < 32; ++b) firstValue |= first.Bit(b) << b;
  combined.Add(uint64_t{firstValue} * 40);
  WriteBase128(combined, out);
  for (size_t i = 2; i < arcs.size(); ++i) WriteBase128(ParseArc(arcs[i]), out);
}

std::string EncodeOidContentString(const std::string& dotted) {
  std::ostringstream out;
  EncodeOidContent(dotted, out);
  return std::move(out).str();
}

kroStatus WriteOidDer(const std::string& dotted, std::ostream& out) {
  if (dotted.empty()) return KRO_E_INVALID_ARG;
  OIDObj node(6, dotted);
  node.WriteDer(out, std::string());
  return KRO_OK;
}

}  // namespace asn1
