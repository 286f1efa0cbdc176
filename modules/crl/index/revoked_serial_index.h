// RevokedSerialIndex: the revoked serial numbers of a CRL in key order, runs
// of consecutive serials revoked together folded into one SerialRange.
//
// Built once from the list's entries (Add in list order, then Finish) and
// only read afterwards: a lookup is one binary search over the ranges, the
// entry window walks them in order. The ranges live in one sorted vector,
// which is the ordered map from key to range without a node per range.
//
// Folding never changes an answer: two neighbours merge only when their
// serials are consecutive under one prefix and they carry the same, usable
// revocation time text and the same reason. Entries without a revocation
// time never merge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

  // Reserves room for `entries` calls of Add.
  void Reserve(size_t entries) { pending_.reserve(entries); }
  // One revoked entry, in list order.
  void Add(SerialKey key, SerialRange range);
  // Sorts the added entries by key, keeps the first of each duplicate key,
  // folds neighbours and returns the number of distinct serials.
  uint32_t Finish();

  bool Empty() const { return ranges_.empty(); }
  // The ranges in key order.
  const std::vector<Entry>& Ranges() const { return ranges_; }

  // The range that holds `key`, with the key's position in it, or NULL.
  const Entry* Find(const SerialKey& key, uint32_t* offset) const;

 private:
  std::vector<Entry> pending_;
  std::vector<Entry> ranges_;
};

// Two ranges fold when the second continues the first (this is the rule
// Finish applies; exposed for the tests).
bool RangesFold(const RevokedSerialIndex::Entry& a, const RevokedSerialIndex::Entry& b);

}  // namespace crl
