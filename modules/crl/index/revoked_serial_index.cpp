#include "modules/crl/index/revoked_serial_index.h"

#include <algorithm>
#include <numeric>

#include "modules/crl/index/asn_time_value.h"

namespace crl {

void RevokedSerialIndex::Add(SerialKey key, SerialRange range) {
  pending_.push_back(Entry{std::move(key), std::move(range)});
}

bool RangesFold(const RevokedSerialIndex::Entry& a, const RevokedSerialIndex::Entry& b) {
  if (b.key.number - a.key.number != a.range.count + 1) return false;  // modulo 2^32
  if (a.range.count == 0xFFFFFFFFu) return false;
  if (a.key.prefix != b.key.prefix) return false;
  if (a.range.reason != b.range.reason) return false;
  if (a.range.revocationTime != b.range.revocationTime) return false;
  // Equal texts: the time must also be usable (an empty or malformed text
  // never merges).
  AsnTimeValue time;
  const std::string& text = a.range.revocationTime;
  return !text.empty() &&
         time.Parse(text.data(), static_cast<unsigned>(text.size())) == KRO_OK && time.IsSet();
}

uint32_t RevokedSerialIndex::Finish() {
  // Sort positions rather than entries: the position breaks ties, so the
  // first of duplicate keys comes first.
  std::vector<uint32_t> order(pending_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [this](uint32_t x, uint32_t y) {
    const SerialKey& a = pending_[x].key;
    const SerialKey& b = pending_[y].key;
    if (a.number != b.number) return a.number < b.number;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return x < y;
  });

  ranges_.clear();
  ranges_.reserve(pending_.size());
  uint32_t total = 0;
  const Entry* previous = nullptr;  // the last entry taken, for duplicates
  for (uint32_t at : order) {
    Entry& entry = pending_[at];
    if (previous != nullptr && previous->key == entry.key) continue;  // a later duplicate
    previous = &entry;
    ++total;
    if (!ranges_.empty() && RangesFold(ranges_.back(), entry)) {
      ++ranges_.back().range.count;
      continue;
    }
    ranges_.push_back(Entry{entry.key, std::move(entry.range)});
  }
  std::vector<Entry>().swap(pending_);
  ranges_.shrink_to_fit();
  return total;
}

const RevokedSerialIndex::Entry* RevokedSerialIndex::Find(const SerialKey& key,
                                                          uint32_t* offset) const {
  if (ranges_.empty()) return nullptr;
  // The last range whose key is not greater than `key`.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), key,
                             [](const SerialKey& k, const Entry& e) {
                               return SerialKey::Less(k, e.key);
                             });
  if (it == ranges_.begin()) return nullptr;
  --it;
  if (it->key.prefix != key.prefix) return nullptr;
  const uint32_t distance = key.number - it->key.number;  // modulo 2^32
  if (distance > it->range.count) return nullptr;
  if (offset != nullptr) *offset = distance;
  return &*it;
}

}  // namespace crl
