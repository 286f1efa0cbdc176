// CkroInternalCIFManager1_1: the store behind the repository's table. Keeps
// every CardInfo under a generated RepositoryKey, refuses a second CardInfo
// of a card type already stored, has the host's decoder fill new objects and
// the host's hash provider hash them.
//
// Every operation except ComputeBlobHash holds the module lock
// (HandleRegistry::Mutex, re-entrant) for its whole run, host calls included,
// so a host decoder may call back into the repository on the same thread.
// Operations report failures as status codes and let no exception out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/runtime/kro_status.h"
#include "modules/cardinfo/contract/repository_contract.h"
#include "modules/cardinfo/manager/utc_time.h"

namespace cardinfo {

class CkroInternalCIFManager1_1 {
 public:
  CkroInternalCIFManager1_1() = default;
  // Releases every entry still stored.
  virtual ~CkroInternalCIFManager1_1();
  CkroInternalCIFManager1_1(const CkroInternalCIFManager1_1&) = delete;
  CkroInternalCIFManager1_1& operator=(const CkroInternalCIFManager1_1&) = delete;

  // Decodes the bytes with the host's decoder into a new skeleton and stores
  // it; hashOut := the SHA-1 of the bytes as lower-case hex.
  kroStatus AddFromBytes(const std::vector<uint8_t>& cardInfoFile, std::string& hashOut);
  // Stores a decoded CardInfo, sharing the caller's holder; hashOut := the
  // SHA-1 of its identifier followed by the current UTC time text.
  kroStatus AddDecoded(const CardInfoRef& info, std::string& hashOut);
  // out := the stored entry (shared holder).
  kroStatus Get(const std::string& key, CardInfoRef& out);
  kroStatus Remove(const std::string& key);
  // Erases every entry; the key counter goes on.
  kroStatus Clear();
  // Appends every key in byte order; on failure the vector is left as it was.
  kroStatus ListKeys(std::vector<std::string>& keys);
  // hashOut := the host's SHA-1 of the bytes as lower-case hex. No lock.
  kroStatus ComputeBlobHash(const std::vector<uint8_t>& bytes, std::string& hashOut);

  // Host records, set by InitRepository (owned by the host).
  void* hostObject = nullptr;
  CardInfoDecoderTable* decoderTable = nullptr;
  // RepositoryKey -> CardInfo, in byte order of the key.
  std::map<std::string, CardInfoRef> entries;
  // Successful additions so far; never reset, so keys are never reused.
  int64_t addCounter = 0;
  // Source of AddDecoded's time text.
  UtcClock clock = &SystemUtcClock;

 private:
  kroStatus AddFromBytesLocked(const std::vector<uint8_t>& cardInfoFile, std::string& hashOut);
  kroStatus AddDecodedLocked(const CardInfoRef& info, std::string& hashOut);
  bool HostReady() const;
  bool IsDuplicate(const std::string& identifier) const;
  // Stores the entry under the next key; the counter moves only once stored.
  void Store(const CardInfoRef& info, const std::string& hash);
};

// The module's one manager: created on first use, deleted at process exit
// (NULL from then on). Throws std::bad_alloc when it cannot be created.
CkroInternalCIFManager1_1* GetCIFManager();

// "00" + counter + "_" + hash below 10, "0" + counter + "_" + hash from 10 on.
std::string MakeRepositoryKey(int64_t counter, const std::string& hash);

// Every byte as two lower-case hex digits. NULL data with a length:
// KRO_E_INVALID_ARG, out unchanged; length 0: out emptied.
kroStatus BytesToLowerHex(const uint8_t* data, unsigned length, std::string& out);

}  // namespace cardinfo
