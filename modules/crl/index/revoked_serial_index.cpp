#include "modules/crl/index/revoked_serial_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "modules/crl/index/asn_time_value.h"
#include "modules/crl/index/huge_pages.h"

namespace crl {

namespace {

// A pending entry's sort key and list position.
struct Order {
  uint32_t number;
  uint32_t position;
};

// Stable LSD radix sort of `items` by `number`, in three passes of 11, 11
// and 10 bits; `scratch` is the second buffer.
void RadixSortByNumber(std::vector<Order>& items, std::vector<Order>& scratch) {
  constexpr unsigned kBits[] = {11, 11, 10};
  scratch.resize(items.size());
  unsigned shift = 0;
  for (unsigned bits : kBits) {
    const uint32_t mask = (1u << bits) - 1;
    std::array<size_t, 2048> start{};
    for (const Order& o : items) ++start[(o.number >> shift) & mask];
    size_t sum = 0;
    for (size_t& s : start) sum += std::exchange(s, sum);
    for (const Order& o : items) scratch[start[(o.number >> shift) & mask]++] = o;
    items.swap(scratch);
    shift += bits;
  }
}

// The hash of a range start's Key64 (Fibonacci hashing: the top bits are
// taken).
uint64_t StartHash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

}  // namespace

void RevokedSerialIndex::SetSource(Krnl::RefPtr<std::string> source) {
  source_ = std::move(source);
}

void RevokedSerialIndex::Reserve(size_t entries, size_t bytes) {
  ReserveLarge(pending_, entries);
  bytes_.reserve(bytes);
}

uint32_t RevokedSerialIndex::Place(std::string_view bytes, bool* owned) {
  if (source_.IsSet() && !bytes.empty()) {
    const std::string& source = *source_;
    const auto begin = reinterpret_cast<uintptr_t>(source.data());
    const auto at = reinterpret_cast<uintptr_t>(bytes.data());
    const uintptr_t offset = at - begin;
    if (at >= begin && offset <= source.size() && bytes.size() <= source.size() - offset &&
        offset <= UINT32_MAX) {
      *owned = false;
      return static_cast<uint32_t>(offset);
    }
  }
  *owned = true;
  const auto at = static_cast<uint32_t>(bytes_.size());
  bytes_.append(bytes);
  return at;
}

void RevokedSerialIndex::AddParts(uint32_t number, std::string_view prefix, std::string_view time,
                                  uint8_t reason) {
  bool prefixOwned = false;
  bool timeOwned = false;
  const uint32_t prefixAt = Place(prefix, &prefixOwned);
  const uint32_t timeAt = Place(time, &timeOwned);
  const Stored entry{number, Head(prefix), 0, prefixAt, static_cast<uint32_t>(prefix.size()), timeAt,
                     static_cast<uint32_t>(time.size()), reason,
                     static_cast<uint8_t>((prefixOwned ? kOwnedPrefix : 0) |
                                          (timeOwned ? kOwnedTime : 0))};
  if (ascending_ && !pending_.empty()) {
    // While the list rises, each entry is folded as Finish would fold it:
    // a list issued in serial order never holds an entry per serial.
    Stored& last = pending_.back();
    if (Above(entry, last)) {
      if (Folds(last, entry)) {
        ++last.count;
        return;
      }
    } else {
      Unfold();
    }
  }
  pending_.push_back(entry);
}

bool RevokedSerialIndex::Above(const Stored& entry, const Stored& last) const {
  // The last serial `last` covers: its low word plus its count (no wrap: a
  // range only grows upwards in key order).
  const uint32_t lastNumber = last.number + last.count;
  if (entry.number != lastNumber) return entry.number > lastNumber;
  return ComparePrefix(entry, last) > 0;
}

int RevokedSerialIndex::ComparePrefix(const Stored& a, const Stored& b) const {
  // Zero padding keeps the heads in the prefixes' order: a shorter prefix
  // whose head differs is below the longer one, as a proper prefix is.
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  return Prefix(a).compare(Prefix(b));
}

void RevokedSerialIndex::Unfold() {
  ascending_ = false;
  size_t n = 0;
  for (const Stored& s : pending_) n += size_t{s.count} + 1;
  if (n == pending_.size()) return;
  std::vector<Stored> expanded;
  ReserveLarge(expanded, std::max(n, pending_.capacity()));
  for (const Stored& s : pending_) {
    for (uint64_t k = 0; k <= s.count; ++k) {
      Stored one = s;
      one.number = s.number + static_cast<uint32_t>(k);
      one.count = 0;
      expanded.push_back(one);
    }
  }
  pending_.swap(expanded);
}

void RevokedSerialIndex::SplitSerial(std::string_view serial, uint32_t* number,
                                     std::string_view* prefix) {
  // The last four octets, or the signed value of up to four.
  uint32_t value = 0;
  *prefix = {};
  if (serial.size() > 4) {
    *prefix = serial.substr(0, serial.size() - 4);
    for (size_t i = serial.size() - 4; i < serial.size(); ++i) {
      value = (value << 8) | static_cast<uint8_t>(serial[i]);
    }
  } else if (!serial.empty()) {
    value = static_cast<uint8_t>(serial[0]) >= 0x80 ? 0xFFFFFFFFu : 0u;
    for (char c : serial) value = (value << 8) | static_cast<uint8_t>(c);
  }
  *number = value;
}

void RevokedSerialIndex::Add(std::string_view serial, std::string_view time, uint8_t reason) {
  uint32_t number = 0;
  std::string_view prefix;
  SplitSerial(serial, &number, &prefix);
  AddParts(number, prefix, time, reason);
}

void RevokedSerialIndex::Add(const SerialKey& key, const SerialRange& range) {
  AddParts(key.number, key.prefix, range.revocationTime, range.reason);
}

bool RevokedSerialIndex::Folds(const Stored& a, const Stored& b) const {
  if (b.number - a.number != a.count + 1) return false;  // modulo 2^32
  if (a.count == 0xFFFFFFFFu) return false;
  if (a.reason != b.reason || a.head != b.head || a.prefixLength != b.prefixLength ||
      Prefix(a) != Prefix(b)) {
    return false;
  }
  const std::string_view time = Time(a);
  if (time.empty() || time != Time(b)) return false;
  // A range that folded before has shown its time usable.
  if (a.count > 0) return true;
  // Equal texts: the time must also be usable (a malformed text never
  // merges).
  AsnTimeValue value;
  return value.Parse(time.data(), static_cast<unsigned>(time.size())) == KRO_OK && value.IsSet();
}

void RevokedSerialIndex::SortPending() {
  const size_t n = pending_.size();
  std::vector<Order> order;
  ReserveLarge(order, n);
  bool sorted = true;
  for (size_t i = 0; i < n; ++i) {
    order.push_back(Order{pending_[i].number, static_cast<uint32_t>(i)});
    if (i > 0 && pending_[i - 1].number > pending_[i].number) sorted = false;
  }
  // Lists issued in serial order need no sort at all.
  if (!sorted) {
    std::vector<Order> scratch;
    ReserveLarge(scratch, n);
    RadixSortByNumber(order, scratch);
  }
  // Equal low words: by prefix, then list position (the radix sort kept it).
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && order[j].number == order[i].number) ++j;
    if (j - i > 1) {
      const auto from = order.begin() + static_cast<ptrdiff_t>(i);
      const auto to = order.begin() + static_cast<ptrdiff_t>(j);
      std::sort(from, to, [this](const Order& a, const Order& b) {
        const int c = ComparePrefix(pending_[a.position], pending_[b.position]);
        return c != 0 ? c < 0 : a.position < b.position;
      });
    }
    i = j;
  }
  if (sorted) {
    bool moved = false;
    for (size_t i = 0; i < n && !moved; ++i) moved = order[i].position != i;
    if (!moved) return;
  }
  // Gathered into a new array: each load is independent of the others, so
  // fetching a few records ahead hides the misses of the random order.
  constexpr size_t kAhead = 8;
  std::vector<Stored> gathered;
  ReserveLarge(gathered, n);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&pending_[order[i + kAhead].position]);
    gathered.push_back(pending_[order[i].position]);
  }
  pending_.swap(gathered);
}

uint32_t RevokedSerialIndex::Head(std::string_view prefix) {
  uint32_t head = 0;
  for (size_t i = 0; i < 4; ++i) {
    head = (head << 8) | (i < prefix.size() ? static_cast<uint8_t>(prefix[i]) : 0u);
  }
  return head;
}

uint32_t RevokedSerialIndex::FoldSorted() {
  // Duplicates dropped and neighbours folded in place: the write position
  // never passes the read position.
  uint32_t total = 0;
  size_t kept = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    Stored entry = pending_[i];
    entry.count = 0;
    if (i > 0 && pending_[i - 1].number == entry.number &&
        ComparePrefix(pending_[i - 1], entry) == 0) {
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
  return total;
}

uint32_t RevokedSerialIndex::Finish() {
  uint32_t total = 0;
  if (ascending_) {
    // Added in rising order: sorted, without duplicates and folded already.
    for (const Stored& s : pending_) total += s.count + 1;
  } else {
    SortPending();
    total = FoldSorted();
  }
  const size_t kept = pending_.size();
  // Copied into a tight array only when folding freed much of it.
  if (kept < pending_.capacity() / 2) pending_.shrink_to_fit();
  ranges_.swap(pending_);
  std::vector<Stored>().swap(pending_);
  keys_.clear();
  strides_.clear();
  if (total != ranges_.size()) {
    // Some range was folded: serials inside it need the ordered search.
    ReserveLarge(keys_, ranges_.size());
    for (const Stored& s : ranges_) keys_.push_back(Key64(s.number, s.head));
    for (size_t i = 0; i < keys_.size(); i += kStride) strides_.push_back(keys_[i]);
  }
  BuildStarts();
  ascending_ = true;
  return total;
}

void RevokedSerialIndex::BuildStarts() {
  starts_.clear();
  startMask_ = 0;
  startShift_ = 64;
  // Positions plus one and the owned flag share 32 bits.
  if (ranges_.empty() || ranges_.size() >= kOwnedBit - 1) return;
  unsigned bits = 4;
  while ((size_t{1} << bits) < ranges_.size() * 2) ++bits;
  std::vector<Start> table;
  ReserveLarge(table, size_t{1} << bits);
  table.resize(size_t{1} << bits, Start{0, 0, 0, 0});
  startMask_ = (uint64_t{1} << bits) - 1;
  startShift_ = 64 - bits;
  // The slots are written in random order: each one is fetched a few
  // ranges ahead.
  constexpr size_t kAhead = 8;
  const auto slotOf = [this](const Stored& s) {
    return StartHash(Key64(s.number, s.head)) >> startShift_;
  };
  for (size_t i = 0; i < ranges_.size(); ++i) {
    if (i + kAhead < ranges_.size()) __builtin_prefetch(&table[slotOf(ranges_[i + kAhead])], 1);
    const Stored& s = ranges_[i];
    uint64_t slot = slotOf(s);
    while (table[slot].position != 0) slot = (slot + 1) & startMask_;
    const uint32_t owned = (s.owned & kOwnedPrefix) != 0 ? kOwnedBit : 0;
    table[slot] = Start{s.number, static_cast<uint32_t>(i + 1) | owned, s.prefixAt, s.prefixLength};
  }
  starts_.swap(table);
}

bool RevokedSerialIndex::FindStart(uint64_t key, uint32_t number, std::string_view prefix,
                                   size_t* at) const {
  if (starts_.empty()) return false;
  for (uint64_t slot = StartHash(key) >> startShift_;; slot = (slot + 1) & startMask_) {
    const Start& start = starts_[slot];
    if (start.position == 0) return false;
    if (start.number != number || start.prefixLength != prefix.size()) continue;
    const size_t i = (start.position & ~kOwnedBit) - 1;
    // The range is wanted on a match: fetched while the prefix is compared.
    __builtin_prefetch(&ranges_[i]);
    if (Bytes(start.prefixAt, start.prefixLength, (start.position & kOwnedBit) != 0) == prefix) {
      *at = i;
      return true;
    }
  }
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

size_t RevokedSerialIndex::UpperBound(uint32_t number, std::string_view prefix) const {
  const uint64_t key = Key64(number, prefix);
  // Above every key or below all of them (serials newer or older than the
  // list's): no search.
  if (key > keys_.back()) return keys_.size();
  if (key < keys_.front()) return 0;
  // The block from the strides, then the keys inside it.
  const size_t block =
      static_cast<size_t>(std::upper_bound(strides_.begin(), strides_.end(), key) -
                          strides_.begin());
  const size_t from = block == 0 ? 0 : (block - 1) * kStride;
  const size_t to = std::min(block * kStride, keys_.size());
  size_t i = static_cast<size_t>(
      std::upper_bound(keys_.begin() + static_cast<ptrdiff_t>(from),
                       keys_.begin() + static_cast<ptrdiff_t>(to), key) -
      keys_.begin());
  // Back over ranges of the same Key64 whose full key sorts after this one.
  while (i > 0 && keys_[i - 1] == key) {
    const Stored& s = ranges_[i - 1];
    if (s.number != number || prefix.compare(Prefix(s)) >= 0) break;
    --i;
  }
  return i;
}

bool RevokedSerialIndex::FindParts(uint32_t number, std::string_view prefix, size_t* at,
                                   uint32_t* offset) const {
  if (ranges_.empty()) return false;
  const uint64_t key = Key64(number, prefix);
  size_t start = 0;
  if (FindStart(key, number, prefix, &start)) {
    if (at != nullptr) *at = start;
    if (offset != nullptr) *offset = 0;
    return true;
  }
  // Not a range's start: inside a folded range, or not listed.
  if (keys_.empty()) return false;
  const size_t i = UpperBound(number, prefix);
  if (i == 0) return false;
  // The last range not above the key: it holds the key only under the same
  // prefix, so the same first four prefix octets, which its Key64 shows
  // without touching the range.
  if (static_cast<uint32_t>(keys_[i - 1]) != static_cast<uint32_t>(key)) {
    return false;
  }
  const Stored& s = ranges_[i - 1];
  const uint32_t distance = number - s.number;  // modulo 2^32
  if (distance > s.count) return false;
  if (s.prefixLength != prefix.size() || Prefix(s) != prefix) return false;
  if (at != nullptr) *at = i - 1;
  if (offset != nullptr) *offset = distance;
  return true;
}

bool RevokedSerialIndex::Find(const SerialKey& key, size_t* at, uint32_t* offset) const {
  return FindParts(key.number, key.prefix, at, offset);
}

bool RevokedSerialIndex::Find(std::string_view serial, size_t* at, uint32_t* offset) const {
  uint32_t number = 0;
  std::string_view prefix;
  SplitSerial(serial, &number, &prefix);
  return FindParts(number, prefix, at, offset);
}

}  // namespace crl
