// RevokedSerialIndex: the revoked serial numbers of a CRL in key order, runs
// of consecutive serials revoked together folded into one SerialRange.
//
// Built once from the list's entries (Add in list order, then Finish) and
// only read afterwards: a lookup is one probe of a hash table of the ranges'
// starts, and a binary search over the ranges for a serial inside a folded
// range; the entry window walks them in order. The ranges are kept compact,
// as the ordered map from key to range without a node per range: a sorted array of
// fixed-size records whose prefix and time bytes stay where they are in the
// CRL's DER (or, for bytes from elsewhere, in one byte store), so a
// million-entry list costs some 40 MB and no allocation per entry.
// SerialKey and SerialRange are the values a lookup or a walk hands out.
//
// Folding never changes an answer: two neighbours merge only when their
// serials are consecutive under one prefix and they carry the same, usable
// revocation time text and the same reason. Entries without a revocation
// time never merge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/core/ref_ptr.h"
#include "modules/crl/index/serial_key.h"

namespace crl {

// Reason byte of an entry without a CRLReason extension.
inline constexpr uint8_t kNoReason = 0xFF;

struct SerialRange {
  // The first serial's revocationDate content as stored (231231235959Z);
  // empty when the entry has none.
  std::string revocationTime;
  // The first serial's CRLReason code, kNoReason when absent.
  uint8_t reason = kNoReason;
  // Further consecutive serials: the range covers `number` .. `number` +
  // `count` under the key's prefix.
  uint32_t count = 0;
};

class RevokedSerialIndex {
 public:
  struct Entry {
    SerialKey key;
    SerialRange range;
  };

  // The bytes the serials and times handed to Add usually lie in (the CRL's
  // DER): those are kept as positions in it, not copied, and the index holds
  // a reference on it. Anything else Add is given is copied. Set before the
  // first Add.
  void SetSource(Krnl::RefPtr<std::string> source);
  // Reserves room for `entries` calls of Add and `bytes` of copied prefixes
  // and times (upper bounds cost address space only: untouched pages stay
  // free).
  void Reserve(size_t entries, size_t bytes);
  // One revoked entry, in list order: the serial's INTEGER content octets,
  // its revocation time text and reason.
  void Add(std::string_view serial, std::string_view time, uint8_t reason);
  // The same from a key and a range (its count is ignored).
  void Add(const SerialKey& key, const SerialRange& range);
  // Sorts the added entries by key, keeps the first of each duplicate key,
  // folds neighbours and returns the number of distinct serials.
  uint32_t Finish();

  bool Empty() const { return ranges_.empty(); }
  // Number of ranges, and range i in key order.
  size_t Size() const { return ranges_.size(); }
  Entry At(size_t i) const;
  // The `count` of range i, without building its values.
  uint32_t CountAt(size_t i) const { return ranges_[i].count; }
  // Range i's revocation time text and reason, without copies.
  std::string_view TimeAt(size_t i) const { return Time(ranges_[i]); }
  uint8_t ReasonAt(size_t i) const { return ranges_[i].reason; }

  // The range that holds `key`: *at := its position, *offset := the key's
  // position inside it. False when no range holds it.
  bool Find(const SerialKey& key, size_t* at, uint32_t* offset) const;
  // The same for a serial's INTEGER content octets.
  bool Find(std::string_view serial, size_t* at, uint32_t* offset) const;

 private:
  // One range: its key's low word, the first four octets of its prefix
  // (zero-padded, big-endian), the number of further serials, and where its
  // prefix and its time text lie (in the source, or in the own store when
  // the flag says so). With the head beside the low word, sorting and the
  // lookup tables are built without reading the prefixes.
  struct Stored {
    uint32_t number;
    uint32_t head;
    uint32_t count;
    uint32_t prefixAt;
    uint32_t prefixLength;
    uint32_t timeAt;
    uint32_t timeLength;
    uint8_t reason;
    uint8_t owned;  // kOwnedPrefix | kOwnedTime
  };
  static constexpr uint8_t kOwnedPrefix = 1;
  static constexpr uint8_t kOwnedTime = 2;

  // A serial's content octets as SerialKey::Set splits them, without the
  // string: the prefix stays a view.
  static void SplitSerial(std::string_view serial, uint32_t* number, std::string_view* prefix);
  void AddParts(uint32_t number, std::string_view prefix, std::string_view time, uint8_t reason);
  // Where `bytes` lie: their position in the source, or a copy's position in
  // the own store (*owned set).
  uint32_t Place(std::string_view bytes, bool* owned);
  std::string_view Bytes(uint32_t at, uint32_t length, bool owned) const {
    return {(owned ? bytes_.data() : source_->data()) + at, length};
  }
  std::string_view Prefix(const Stored& s) const {
    return Bytes(s.prefixAt, s.prefixLength, (s.owned & kOwnedPrefix) != 0);
  }
  std::string_view Time(const Stored& s) const {
    return Bytes(s.timeAt, s.timeLength, (s.owned & kOwnedTime) != 0);
  }
  // The prefixes' byte order (<0, 0, >0), from the heads where they differ.
  int ComparePrefix(const Stored& a, const Stored& b) const;
  // The second continues the first (the folding rule).
  bool Folds(const Stored& a, const Stored& b) const;
  // `entry`'s key is above every serial `last` covers.
  bool Above(const Stored& entry, const Stored& last) const;
  // Expands the ranges folded while adding back into single entries, as if
  // none had been folded; adding continues unordered.
  void Unfold();
  // Sorts pending_ by (low word, prefix, list position): the order is
  // sorted apart, then the records are gathered into a new array in that
  // order (independent loads, fetched ahead).
  void SortPending();
  // Drops later duplicates from the sorted pending_ and folds neighbours;
  // returns the number of distinct serials.
  uint32_t FoldSorted();
  // The lookup key of a range: low word, then the prefix's first four
  // octets (zero-padded). Ordered as the full keys, equal where only later
  // prefix octets differ.
  static uint32_t Head(std::string_view prefix);
  static uint64_t Key64(uint32_t number, uint32_t head) {
    return (uint64_t{number} << 32) | head;
  }
  static uint64_t Key64(uint32_t number, std::string_view prefix) {
    return Key64(number, Head(prefix));
  }
  // First position i whose range is above (number, prefix), scanning back
  // over equal Key64 values.
  size_t UpperBound(uint32_t number, std::string_view prefix) const;
  bool FindParts(uint32_t number, std::string_view prefix, size_t* at, uint32_t* offset) const;
  // The range that starts exactly at (number, prefix), from the hash table:
  // *at := its position. False when no range starts there.
  bool FindStart(uint64_t key, uint32_t number, std::string_view prefix, size_t* at) const;
  void BuildStarts();

  Krnl::RefPtr<std::string> source_;
  std::string bytes_;
  std::vector<Stored> pending_;
  // Every entry added so far was above the ones before it: pending_ is in
  // key order and folded.
  bool ascending_ = true;
  std::vector<Stored> ranges_;
  // The ranges' Key64 values alone, and every kStride-th of them, for a
  // serial inside a folded range: a lookup searches the small array first,
  // then one block of keys, and touches the ranges only when a key can
  // match. Built only when some range holds more than one serial; otherwise
  // every serial starts a range and the hash table answers alone.
  static constexpr size_t kStride = 32;
  std::vector<uint64_t> keys_;
  std::vector<uint64_t> strides_;
  // The ranges by their start: open addressing with linear probing, at most
  // half full. A slot holds what the comparison needs, so a listed serial
  // costs one slot, then its bytes and its range, fetched side by side.
  struct Start {
    uint32_t number;
    uint32_t position;  // range position plus one (0: empty slot); kOwnedBit
    uint32_t prefixAt;
    uint32_t prefixLength;
  };
  static constexpr uint32_t kOwnedBit = 0x80000000u;  // the prefix is in the own store
  std::vector<Start> starts_;
  uint64_t startMask_ = 0;
  unsigned startShift_ = 64;
};

}  // namespace crl
