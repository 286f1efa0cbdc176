#include "kernel/asn1/oid_text.h"

#include <algorithm>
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

}  // namespace

// OBJECT IDENTIFIER content (X.690 8.19): a series of subidentifiers, each in
// base 128, most significant group first, every octet but the last with bit
// 0x80 set, the leading octet never 0x80. The first subidentifier encodes the
// first two arcs as X * 40 + Y.
bool DecodeOidContent(const uint8_t* data, size_t size, std::string& dotted) {
  dotted.clear();
  if (data == nullptr || size == 0) return false;
  if ((data[size - 1] & 0x80) != 0) return false;  // last subidentifier unfinished
  size_t start = 0;
  bool first = true;
  while (start < size) {
    if (data[start] == 0x80) return false;  // not the minimal encoding
    size_t end = start;
    while ((data[end] & 0x80) != 0) ++end;  // ends: the last octet has bit 0x80 clear
    const size_t n = end - start + 1;
    if (n > kMaxOidArcOctets) return false;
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

}  // namespace asn1
