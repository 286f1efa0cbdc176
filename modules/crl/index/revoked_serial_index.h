// RevokedSerialIndex: the revoked serial numbers of a CRL in key order, runs
// of consecutive serials revoked together folded into one SerialRange.
//
// Built once from the list's entries (Add in list order, then Finish) and
// only read afterwards: a lookup is one binary search over the ranges, the
// entry window walks them in order. The ranges are kept compact, as the
// ordered map from key to range without a node per range: a sorted array of
// fixed-size records whose prefix and time bytes live in one byte store, so
// a million-entry list costs some 50 MB and no allocation per entry.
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

  // Reserves room for `entries` calls of Add holding `bytes` of prefixes and
  // times (upper bounds cost address space only: untouched pages stay free).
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

  // The range that holds `key`: *at := its position, *offset := the key's
  // position inside it. False when no range holds it.
  bool Find(const SerialKey& key, size_t* at, uint32_t* offset) const;

 private:
  // One range: its key's low word, the number of further serials, and where
  // its prefix and then its time text lie in the byte store.
  struct Stored {
    uint32_t number;
    uint32_t count;
    uint32_t at;
    uint32_t prefixLength;
    uint32_t timeLength;
    uint8_t reason;
  };

  void AddParts(uint32_t number, std::string_view prefix, std::string_view time, uint8_t reason);
  std::string_view Prefix(const Stored& s) const { return {bytes_.data() + s.at, s.prefixLength}; }
  std::string_view Time(const Stored& s) const {
    return {bytes_.data() + s.at + s.prefixLength, s.timeLength};
  }
  // The second continues the first (the folding rule).
  bool Folds(const Stored& a, const Stored& b) const;

  std::string bytes_;
  std::vector<Stored> pending_;
  std::vector<Stored> ranges_;
  // The ranges' low words alone, and every kStride-th of them: a lookup
  // searches the small array first, then one block of the low words, and
  // touches the ranges only where low words are equal.
  static constexpr size_t kStride = 64;
  std::vector<uint32_t> numbers_;
  std::vector<uint32_t> strides_;
};

}  // namespace crl
