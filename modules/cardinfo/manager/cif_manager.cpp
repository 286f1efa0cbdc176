/*
 * Implements the card-info repository behind the module's slot table. Card infos enter either as
 * file bytes run through the host's decoder or as already decoded objects. They are rejected when
 * their card-type identifier is missing or already stored, and are kept in a map under a key built
 * from an add counter and a SHA-1 hash from the host's hash provider. The add, lookup, remove,
 * clear and list methods hold the kernel's registry mutex, and the add and list paths wrap their
 * work in NoThrow. One manager is created lazily by GetCIFManager and deleted by a module-level
 * static owner.
 */
#include "modules/cardinfo/manager/cif_manager.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include "kernel/registry/registry_mutex.h"
#include "modules/cardinfo/manager/host_hash.h"
#include "modules/cardinfo/manager/no_throw.h"
#include "modules/cardinfo/model/card_info.h"

namespace cardinfo {
namespace {

// The repository uses the kernel's registry mutex rather than a lock of its own.
EventMutex* ModuleLock() { return Krnl::RegistryMutex(); }

// A non-empty card-type identifier, or NULL.
const std::string* IdentifierOf(const nsiso::CkroCardInfoType* info) {
  // An empty identifier is treated the same as none.
  const std::string* identifier = nsiso::CardTypeIdentifier(info);
  return identifier != nullptr && !identifier->empty() ? identifier : nullptr;
}

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

// This is the largest length the host's int32_t parameters can carry. It rejects oversize decoder
// input and splits hash updates.
constexpr size_t kMaxHostLength = static_cast<size_t>(std::numeric_limits<int32_t>::max());

}  // namespace

CkroInternalCIFManager1_1::~CkroInternalCIFManager1_1() = default;

bool CkroInternalCIFManager1_1::HostReady() const {
  // Until hostObject and a decoder in word 0 are present, adds return KRO_E_UNAVAILABLE.
  return hostObject != nullptr && decoderTable != nullptr &&
         decoderTable[kDecoderSlotDecode] != nullptr;
}

bool CkroInternalCIFManager1_1::IsDuplicate(const std::string& identifier) const {
  // A linear scan over all entries on each add. Duplicates are judged by identifier, not hash, so
  // the same card type from different bytes is still rejected.
  for (const auto& [key, stored] : entries) {
    // An entry the host has emptied has no identifier and matches nothing.
    const std::string* other = nsiso::CardTypeIdentifier(stored.Get());
    if (other != nullptr && *other == identifier) return true;
  }
  return false;
}

void CkroInternalCIFManager1_1::Store(const CardInfoRef& info, const std::string& hash) {
  // The counter advances only after the map has taken the entry, so a throwing insert leaves it
  // unchanged. A key that already exists would be overwritten.
  const int64_t next = addCounter + 1;
  entries.insert_or_assign(MakeRepositoryKey(next, hash), info);
  addCounter = next;
}

kroStatus CkroInternalCIFManager1_1::AddFromBytes(const std::vector<uint8_t>& cardInfoFile,
                                                  std::string& hashOut) {
  EventMutexGuard lock(ModuleLock());
  // The guard is outside NoThrow, so the lock covers the whole helper and is freed even when an
  // exception becomes a status.
  return NoThrow([&] { return AddFromBytesLocked(cardInfoFile, hashOut); });
}

kroStatus CkroInternalCIFManager1_1::AddFromBytesLocked(const std::vector<uint8_t>& cardInfoFile,
                                                        std::string& hashOut) {
  // The empty-input check comes first, so an empty vector gives KRO_E_INVALID_ARG even with no
  // host.
  if (cardInfoFile.empty()) return KRO_E_INVALID_ARG;
  if (!HostReady()) return KRO_E_UNAVAILABLE;
  // The decoder takes a 32-bit length.
  if (cardInfoFile.size() > kMaxHostLength) return KRO_E_BAD_LENGTH;

  // A skeleton that cannot be built completely is released by its
  // constructors and reported as KRO_E_NO_MEMORY.
  CardInfoRef info = ecard::NewMember<nsiso::CkroCardInfoType>();
  const auto decode = reinterpret_cast<CardInfoDecodeFn>(decoderTable[kDecoderSlotDecode]);
  const kroStatus decoded =
      decode(0, cardInfoFile.data(), static_cast<int32_t>(cardInfoFile.size()), &info);
  // The decoder's own failure status is returned unchanged, and nothing is stored.
  if (decoded != KRO_OK) return decoded;

  // The decoder may have emptied or replaced the object.
  const std::string* identifier = IdentifierOf(info.Get());
  // A successful decode that leaves no identifier is reported as KRO_E_NOT_INITIALISED.
  if (identifier == nullptr) return KRO_E_NOT_INITIALISED;
  if (IsDuplicate(*identifier)) return KRO_E_DUPLICATE;

  // The hash covers the raw file bytes, and the entry is stored only after hashing succeeds, keyed
  // with the same hashOut the caller receives.
  const kroStatus hashed = ComputeBlobHash(cardInfoFile, hashOut);
  if (hashed != KRO_OK) return hashed;
  Store(info, hashOut);
  return KRO_OK;
}

kroStatus CkroInternalCIFManager1_1::AddDecoded(const CardInfoRef& info, std::string& hashOut) {
  EventMutexGuard lock(ModuleLock());
  return NoThrow([&] { return AddDecodedLocked(info, hashOut); });
}

kroStatus CkroInternalCIFManager1_1::AddDecodedLocked(const CardInfoRef& info,
                                                      std::string& hashOut) {
  if (!HostReady()) return KRO_E_UNAVAILABLE;
  const std::string* identifier = IdentifierOf(info.Get());
  if (identifier == nullptr) return KRO_E_NOT_INITIALISED;
  if (IsDuplicate(*identifier)) return KRO_E_DUPLICATE;

  std::string time;
  // Without file bytes, the hash input is the identifier's bytes followed by the current UTC time
  // text from clock.
  const kroStatus timed = FormatCurrentUtcTime(time, clock);
  if (timed != KRO_OK) return timed;

  // The identifier is non-empty, so this input never trips ComputeBlobHash's empty check.
  std::vector<uint8_t> input(identifier->begin(), identifier->end());
  input.insert(input.end(), time.begin(), time.end());
  const kroStatus hashed = ComputeBlobHash(input, hashOut);
  if (hashed != KRO_OK) return hashed;
  Store(info, hashOut);
  return KRO_OK;
}

kroStatus CkroInternalCIFManager1_1::ComputeBlobHash(const std::vector<uint8_t>& bytes,
                                                     std::string& hashOut) {
  // NoThrow here as well, so direct callers also get exceptions mapped to statuses.
  return NoThrow([&]() -> kroStatus {
    if (bytes.empty()) return KRO_E_INVALID_ARG;
    HashProvider provider{};
    // The provider is looked up through the host object again on each call.
    if (hostObject == nullptr || !FindHashProvider(hostObject, &provider)) {
      return KRO_E_UNAVAILABLE;
    }

    HashHandle handle = nullptr;
    const kroStatus opened = provider.open(kHashProviderName, kHashAlgorithmName, &handle);
    if (opened != KRO_OK) return opened;

    // Update takes a 32-bit length: longer input goes in pieces.
    for (size_t done = 0; done < bytes.size();) {
      // For example, 3,000,000,000 bytes go in as 2,147,483,647 and then 852,516,353.
      const size_t piece = std::min(bytes.size() - done, kMaxHostLength);
      const kroStatus updated =
          provider.update(handle, bytes.data() + done, static_cast<int32_t>(piece));
      if (updated != KRO_OK) {
        // After a successful open the handle is closed on every path, and Close's result is
        // ignored.
        provider.close(handle);
        return updated;
      }
      done += piece;
    }

    uint8_t* digest = nullptr;
    int32_t length = 0;
    const kroStatus finished = provider.final(handle, &digest, &length);
    if (finished != KRO_OK) {
      provider.close(handle);
      return finished;
    }
    provider.close(handle);
    // The digest is freed with std::free on every return below. A NULL digest is a no-op.
    std::unique_ptr<uint8_t, FreeDeleter> owned(digest);
    // A missing or empty digest still returns KRO_OK without this call writing hashOut.
    if (digest != nullptr && length > 0) {
      BytesToLowerHex(digest, static_cast<unsigned>(length), hashOut);
    }
    return KRO_OK;
  });
}

kroStatus CkroInternalCIFManager1_1::Get(const std::string& key, CardInfoRef& out) {
  EventMutexGuard lock(ModuleLock());
  if (key.empty()) return KRO_E_INVALID_ARG;
  const auto it = entries.find(key);
  if (it == entries.end()) return KRO_E_NO_VALUE;
  // A stored but emptied reference is reported apart from a missing key.
  if (!it->second.IsSet()) return KRO_E_NOT_INITIALISED;
  // out is assigned from the stored reference, and the entry stays in the map.
  out.Assign(it->second);
  return KRO_OK;
}

kroStatus CkroInternalCIFManager1_1::Remove(const std::string& key) {
  EventMutexGuard lock(ModuleLock());
  if (key.empty()) return KRO_E_INVALID_ARG;
  const auto it = entries.find(key);
  if (it == entries.end()) return KRO_E_NO_VALUE;
  // Out of the map before it is released: destructors of host objects may
  // call back into the repository.
  auto node = entries.extract(it);
  // The extracted node is destroyed at return, its reference already released, still under the
  // lock.
  node.mapped().Release();
  return KRO_OK;
}

kroStatus CkroInternalCIFManager1_1::Clear() {
  EventMutexGuard lock(ModuleLock());
  std::map<std::string, CardInfoRef> released;
  // Swapping empties the member map first, so anything that runs during released.clear() sees an
  // empty repository.
  released.swap(entries);
  released.clear();
  return KRO_OK;
}

kroStatus CkroInternalCIFManager1_1::ListKeys(std::vector<std::string>& keys) {
  EventMutexGuard lock(ModuleLock());
  return NoThrow([&] {
    // Listed apart first, so a failure leaves the caller's vector as it was.
    std::vector<std::string> listed;
    // Any throw happens before keys is touched. Keys are appended in the map's sorted key order
    // after whatever keys already held.
    listed.reserve(entries.size());
    for (const auto& entry : entries) listed.push_back(entry.first);
    keys.insert(keys.end(), std::make_move_iterator(listed.begin()),
                std::make_move_iterator(listed.end()));
    return KRO_OK;
  });
}

namespace {

// Owned by ManagerOwner, which deletes it.
CkroInternalCIFManager1_1* g_manager = nullptr;

// Deletes the manager at process exit, or when the module is unloaded. A
// static object rather than atexit(): its destructor is registered for this
// module, so it never runs after the module's code is gone.
struct ManagerOwner {
  ~ManagerOwner() {
    EventMutexGuard lock(ModuleLock());
    // g_manager is nulled under the lock before deletion. Since the creation flag is already set,
    // GetCIFManager returns NULL from then on.
    delete std::exchange(g_manager, nullptr);
  }
};

}  // namespace

CkroInternalCIFManager1_1* GetCIFManager() {
  // The owner is constructed before the manager is made, so any manager that exists has an owner
  // to delete it. A throwing new leaves created unset, and the next call tries again.
  static ManagerOwner owner;
  static const bool created = [] {
    g_manager = new CkroInternalCIFManager1_1();
    return true;
  }();
  static_cast<void>(created);
  // Returns NULL once the owner has been destroyed.
  return g_manager;
}

}  // namespace cardinfo
