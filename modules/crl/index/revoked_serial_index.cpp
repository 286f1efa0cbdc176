#include "modules/crl/index/revoked_serial_index.h"

#include <algorithm>

#include "modules/crl/index/asn_time_value.h"

namespace crl {

void RevokedSerialIndex::Reserve(size_t entries) {
  pending_.reserve(entries);
  bytes_.reserve(entries * 26);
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
  // Sort by the low word with the list position as tie-break (8-byte keys),
  // then order runs of one low word by prefix, keeping list order within
  // equal keys: the first of duplicate keys comes first.
  std::vector<uint64_t> order(pending_.size());
  for (size_t i = 0; i < pending_.size(); ++i) {
    order[i] = (uint64_t{pending_[i].number} << 32) | i;
  }
  std::sort(order.begin(), order.end());
  for (size_t run = 0; run < order.size();) {
    size_t end = run + 1;
    while (end < order.size() && (order[end] >> 32) == (order[run] >> 32)) ++end;
    if (end - run > 1) {
      std::stable_sort(order.begin() + static_cast<ptrdiff_t>(run),
                       order.begin() + static_cast<ptrdiff_t>(end), [this](uint64_t x, uint64_t y) {
                         return Prefix(pending_[x & 0xFFFFFFFFu]) < Prefix(pending_[y & 0xFFFFFFFFu]);
                       });
    }
    run = end;
  }

  ranges_.clear();
  ranges_.reserve(pending_.size());
  uint32_t total = 0;
  const Stored* previous = nullptr;  // the last entry taken, for duplicates
  for (const uint64_t o : order) {
    const Stored& entry = pending_[o & 0xFFFFFFFFu];
    if (previous != nullptr && previous->number == entry.number &&
        Prefix(*previous) == Prefix(entry)) {
      continue;  // a later duplicate
    }
    previous = &entry;
    ++total;
    if (!ranges_.empty() && Folds(ranges_.back(), entry)) {
      ++ranges_.back().count;
      continue;
    }
    ranges_.push_back(entry);
  }
  std::vector<Stored>().swap(pending_);
  ranges_.shrink_to_fit();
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
  const std::string_view prefix(key.prefix);
  // The last range whose key is not greater than `key`.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), key.number,
                             [this, prefix](uint32_t number, const Stored& s) {
                               if (number != s.number) return number < s.number;
                               return prefix < Prefix(s);
                             });
  if (it == ranges_.begin()) return false;
  --it;
  if (Prefix(*it) != prefix) return false;
  const uint32_t distance = key.number - it->number;  // modulo 2^32
  if (distance > it->count) return false;
  if (at != nullptr) *at = static_cast<size_t>(it - ranges_.begin());
  if (offset != nullptr) *offset = distance;
  return true;
}

}  // namespace crl
