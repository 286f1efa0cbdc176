#include "kernel/asn1/oid_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace asn1 {
namespace {

constexpr uint32_t kDecimalBase = 1000000000u;  // 10^9 per limb

// An unsigned number of any size as base-10^9 limbs, least significant first.
class DecimalNumber {
 public:
  // this = this * 2^bits + add, bits <= 28 and add < 2^bits.
  void ShiftAdd(unsigned bits, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& limb : limbs_) {
      const uint64_t v = (uint64_t{limb} << bits) + carry;
      limb = static_cast<uint32_t>(v % kDecimalBase);
      carry = v / kDecimalBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<uint32_t>(carry % kDecimalBase));
      carry /= kDecimalBase;
    }
  }
  // this -= small; the caller guarantees this >= small.
  void Subtract(uint32_t small) {
    uint64_t borrow = small;
    for (uint32_t& limb : limbs_) {
      if (borrow == 0) break;
      if (limb >= borrow) {
        limb = static_cast<uint32_t>(limb - borrow);
        borrow = 0;
      } else {
        limb = static_cast<uint32_t>(uint64_t{limb} + kDecimalBase - borrow);
        borrow = 1;
      }
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  void AppendTo(std::string& out) const {
    if (limbs_.empty()) {
      out.push_back('0');
      return;
    }
    out += std::to_string(limbs_.back());
    for (size_t i = limbs_.size() - 1; i-- > 0;) {
      std::string part = std::to_string(limbs_[i]);
      out.append(9 - part.size(), '0');
      out += part;
    }
  }

 private:
  std::vector<uint32_t> limbs_;
};

// Appends subidentifier data[0..n) (7 bits per octet, bit 0x80 stripped),
// less `minus`, as decimal text. `minus` is only passed for values >= 80.
void AppendArc(const uint8_t* data, size_t n, uint32_t minus, std::string& out) {
  if (n <= 9) {  // at most 63 bits
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 7) | (data[i] & 0x7F);
    out += std::to_string(v - minus);
    return;
  }
  DecimalNumber number;
  size_t i = 0;
  // Four octets (28 bits) per step.
  while (i < n) {
    const size_t take = std::min<size_t>(4, n - i);
    uint32_t chunk = 0;
    for (size_t k = 0; k < take; ++k) chunk = (chunk << 7) | (data[i + k] & 0x7F);
    number.ShiftAdd(static_cast<unsigned>(7 * take), chunk);
    i += take;
  }
  number.Subtract(minus);
  number.AppendTo(out);
}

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
void AppendBase128(const BinaryNumber& value, std::string& out) {
  const unsigned bits = value.BitLength();
  if (bits <= 64) {
    uint64_t v = value.Low64();
    char digits[10];
    unsigned n = 0;
    do {
      digits[n++] = static_cast<char>(v & 0x7F);
      v >>= 7;
    } while (v != 0);
    while (n-- > 0) out.push_back(static_cast<char>(digits[n] | (n != 0 ? 0x80 : 0)));
    return;
  }
  const unsigned groups = bits == 0 ? 1 : (bits + 6) / 7;
  for (unsigned g = groups; g-- > 0;) {
    unsigned digit = 0;
    for (unsigned b = 0; b < 7; ++b) digit |= value.Bit(g * 7 + b) << b;
    if (g != 0) digit |= 0x80;
    out.push_back(static_cast<char>(digit));
  }
}

}  // namespace

// OBJECT IDENTIFIER content (X.690 8.19): a series of subidentifiers, each in
// base 128, most significant group first, every octet but the last with bit
// 0x80 set, the leading octet never 0x80. The first subidentifier encodes the
// first two arcs as X * 40 + Y.
bool IsValidOidContent(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return false;
  if ((data[size - 1] & 0x80) != 0) return false;  // last subidentifier unfinished
  size_t start = 0;
  while (start < size) {
    if (data[start] == 0x80) return false;  // not the minimal encoding
    size_t end = start;
    while ((data[end] & 0x80) != 0) ++end;  // ends: the last octet has bit 0x80 clear
    if (end - start + 1 > kMaxOidArcOctets) return false;
    start = end + 1;
  }
  return true;
}

bool DecodeOidContent(const uint8_t* data, size_t size, std::string& dotted) {
  dotted.clear();
  if (!IsValidOidContent(data, size)) return false;
  size_t start = 0;
  bool first = true;
  while (start < size) {
    size_t end = start;
    while ((data[end] & 0x80) != 0) ++end;
    const size_t n = end - start + 1;
    if (first) {
      // Values of up to two octets are below 16384 and can be split directly;
      // anything longer is at least 16384, so the first arc is 2.
      uint32_t small = 0;
      if (n <= 2) {
        for (size_t k = start; k <= end; ++k) small = (small << 7) | (data[k] & 0x7F);
      }
      if (n <= 2 && small < 80) {
        dotted += small < 40 ? "0." : "1.";
        dotted += std::to_string(small % 40);
      } else {
        dotted += "2.";
        AppendArc(data + start, n, 80, dotted);
      }
      first = false;
    } else {
      dotted.push_back('.');
      AppendArc(data + start, n, 0, dotted);
    }
    start = end + 1;
  }
  return true;
}

std::string EncodeOidContentString(const std::string& dotted) {
  std::string out;
  std::vector<std::string_view> arcs;
  std::string_view rest(dotted);
  while (true) {
    const size_t dot = rest.find('.');
    arcs.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (arcs.size() < 2) return out;
  // First two arcs: first * 40 + second.
  BinaryNumber first = ParseArc(arcs[0]);
  BinaryNumber combined = ParseArc(arcs[1]);
  // The first arc is 0, 1 or 2 in any valid text; a larger one is taken
  // modulo 2^32, as the C library's 32-bit atol would.
  uint32_t firstValue = 0;
  for (unsigned b = 0; b < 32; ++b) firstValue |= first.Bit(b) << b;
  combined.Add(uint64_t{firstValue} * 40);
  AppendBase128(combined, out);
  for (size_t i = 2; i < arcs.size(); ++i) AppendBase128(ParseArc(arcs[i]), out);
  return out;
}

}  // namespace asn1
