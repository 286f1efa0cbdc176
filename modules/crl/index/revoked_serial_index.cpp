#include "modules/crl/index/revoked_serial_index.h"

#include <algorithm>

#include "modules/crl/index/asn_time_value.h"

namespace crl {

void RevokedSerialIndex::Reserve(size_t entries, size_t bytes) {
  pending_.reserve(entries);
  bytes_.reserve(bytes);
}

void RevokedSerialIndex::AddParts(uint32_t number, std::string_view prefix, std::string_view time,
                                  uint8_t reason) {
  const auto at = static_cast<uint32_t>(bytes_.size());
  bytes_.append(prefix);
  bytes_.append(time);
  pending_.push_back(Stored{number, 0, at, static_cast<uint32_t>(prefix.size()),
                            static_cast<uint32_t>(time.size()), reason});
}

void RevokedSerialIndex::Add(std::string_view serial, std::string_view time, uint8_t reason) {
  // SerialKey::Set without the string: the last four octets, or the signed
  // value of up to four.
  uint32_t number = 0;
  std::string_view prefix;
  if (serial.size() > 4) {
    prefix = serial.substr(0, serial.size() - 4);
    for (size_t i = serial.size() - 4; i < serial.size(); ++i) {
      number = (number << 8) | static_cast<uint8_t>(serial[i]);
    }
  } else if (!serial.empty()) {
    number = static_cast<uint8_t>(serial[0]) >= 0x80 ? 0xFFFFFFFFu : 0u;
    for (char c : serial) number = (number << 8) | static_cast<uint8_t>(c);
  }
  AddParts(number, prefix, time, reason);
}

void RevokedSerialIndex::Add(const SerialKey& key, const SerialRange& range) {
  AddParts(key.number, key.prefix, range.revocationTime, range.reason);
}

bool RevokedSerialIndex::Folds(const Stored& a, const Stored& b) const {
  if (b.number - a.number != a.count + 1) return false;  // modulo 2^32
  if (a.count == 0xFFFFFFFFu) return false;
  if (a.reason != b.reason || Prefix(a) != Prefix(b)) return false;
  const std::string_view time = Time(a);
  if (time.empty() || time != Time(b)) return false;
  // Equal texts: the time must also be usable (a malformed text never
  // merges).
  AsnTimeValue value;
  return value.Parse(time.data(), static_cast<unsigned>(time.size())) == KRO_OK && value.IsSet();
}

uint32_t RevokedSerialIndex::Finish() {
  // Until now `count` is free: it carries the list position, so sorting in
  // place by (low word, prefix, position) puts the first of duplicate keys
  // first. No second array and no permutation: the list stays where it is.
  for (size_t i = 0; i < pending_.size(); ++i) pending_[i].count = static_cast<uint32_t>(i);
  std::sort(pending_.begin(), pending_.end(), [this](const Stored& a, const Stored& b) {
    if (a.number != b.number) return a.number < b.number;
    const int order = Prefix(a).compare(Prefix(b));
    if (order != 0) return order < 0;
    return a.count < b.count;
  });

  // Duplicates dropped and neighbours folded in place: the write position
  // never passes the read position.
  uint32_t total = 0;
  size_t kept = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    Stored entry = pending_[i];
    entry.count = 0;
    if (i > 0 && pending_[i - 1].number == entry.number &&
        Prefix(pending_[i - 1]) == Prefix(entry)) {
      continue;  // a later duplicate
    }
    ++total;
    if (kept > 0 && Folds(pending_[kept - 1], entry)) {
      ++pending_[kept - 1].count;
      continue;
    }
    pending_[kept++] = entry;
  }
  pending_.resize(kept);
  // Copied into a tight array only when folding freed much of it.
  if (kept < pending_.capacity() / 2) pending_.shrink_to_fit();
  ranges_.swap(pending_);
  numbers_.resize(ranges_.size());
  for (size_t i = 0; i < ranges_.size(); ++i) numbers_[i] = ranges_[i].number;
  strides_.clear();
  for (size_t i = 0; i < numbers_.size(); i += kStride) strides_.push_back(numbers_[i]);
  return total;
}

RevokedSerialIndex::Entry RevokedSerialIndex::At(size_t i) const {
  const Stored& s = ranges_[i];
  Entry e;
  e.key.prefix.assign(Prefix(s));
  e.key.number = s.number;
  e.range.revocationTime.assign(Time(s));
  e.range.reason = s.reason;
  e.range.count = s.count;
  return e;
}

bool RevokedSerialIndex::Find(const SerialKey& key, size_t* at, uint32_t* offset) const {
  if (ranges_.empty()) return false;
  // The first range whose low word is above the key's: the block from the
  // strides, then the low words inside it.
  const size_t block =
      static_cast<size_t>(std::upper_bound(strides_.begin(), strides_.end(), key.number) -
                          strides_.begin());
  const size_t from = block == 0 ? 0 : (block - 1) * kStride;
  const size_t to = std::min(block * kStride, numbers_.size());
  size_t i = static_cast<size_t>(
      std::upper_bound(numbers_.begin() + static_cast<ptrdiff_t>(from),
                       numbers_.begin() + static_cast<ptrdiff_t>(to), key.number) -
      numbers_.begin());
  // Back over ranges of the same low word whose prefix sorts after the key's:
  // the last range not greater than the key remains.
  const std::string_view prefix(key.prefix);
  while (i > 0 && numbers_[i - 1] == key.number && prefix < Prefix(ranges_[i - 1])) --i;
  if (i == 0) return false;
  const Stored& s = ranges_[i - 1];
  if (Prefix(s) != prefix) return false;
  const uint32_t distance = key.number - s.number;  // modulo 2^32
  if (distance > s.count) return false;
  if (at != nullptr) *at = i - 1;
  if (offset != nullptr) *offset = distance;
  return true;
}

}  // namespace crl
