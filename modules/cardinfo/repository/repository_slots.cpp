/*
 * Ten repository entry points that the host calls through RepositoryFunctionTable, plus
 * WriteRepositorySlots, which stores their addresses at the table's slot indices. Each body runs
 * inside NoThrow, checks its arguments, fetches the manager and hands the work to it.
 * InitRepository must come first: it stores the host object and decoder table under the registry
 * mutex. Both adding calls require both of those; listing, getting and removing require only the
 * host object. A NULL manager means it was torn down at process exit and is reported as
 * KRO_E_UNAVAILABLE, except by ClearRepository.
 */
#include "modules/cardinfo/repository/repository_slots.h"

#include <type_traits>

#include "kernel/registry/registry_mutex.h"
#include "modules/cardinfo/manager/cif_manager.h"
#include "modules/cardinfo/manager/no_throw.h"

namespace cardinfo {
namespace {

// What InitRepository stored, read under the module lock.
struct HostState {
  bool hostObject = false;
  bool decoderTable = false;
};

// Takes the same registry mutex InitRepository writes under, so the two flags are read as one
// consistent snapshot rather than mid-update.
HostState StoredHost(const CkroInternalCIFManager1_1& manager) {
  EventMutexGuard lock(Krnl::RegistryMutex());
  return {manager.hostObject != nullptr, manager.decoderTable != nullptr};
}

// The manager, or NULL once it has been torn down at process exit.
// Throws std::bad_alloc when it cannot be created.
CkroInternalCIFManager1_1* Manager() { return GetCIFManager(); }

kroStatus GetRepositoryName(std::string& name) {
  return NoThrow([&] {
    name = kRepositoryName;
    return KRO_OK;
  });
}

kroStatus GetRepositoryVersion(std::string& major, std::string& minor, std::string& subminor) {
  return NoThrow([&] {
    major = kRepositoryVersion[0];
    minor = kRepositoryVersion[1];
    subminor = kRepositoryVersion[2];
    return KRO_OK;
  });
}

kroStatus GetRepositoryVendor(std::string& vendor) {
  return NoThrow([&] {
    vendor = kRepositoryVendor;
    return KRO_OK;
  });
}

// The host object is stored before the decoder table is checked. A NULL decoder table therefore
// still records the host and returns KRO_E_INVALID_ARG. Listing, getting and removing then work,
// while both adding calls keep reporting KRO_E_UNAVAILABLE.
kroStatus InitRepository(void* hostObject, CardInfoDecoderTable* decoderTable) {
  return NoThrow([&] {
    if (hostObject == nullptr) return KRO_E_INVALID_ARG;
    CkroInternalCIFManager1_1* manager = Manager();
    if (manager == nullptr) return KRO_E_UNAVAILABLE;
    EventMutexGuard lock(Krnl::RegistryMutex());
    manager->hostObject = hostObject;
    if (decoderTable == nullptr) return KRO_E_INVALID_ARG;
    manager->decoderTable = decoderTable;
    return KRO_OK;
  });
}

kroStatus ClearRepository() {
  return NoThrow([&] {
    CkroInternalCIFManager1_1* manager = Manager();
    // Without a manager there is nothing to clear, so success is reported.
    return manager != nullptr ? manager->Clear() : KRO_OK;
  });
}

kroStatus AddCardInfoFromBytes(const std::vector<uint8_t>& cardInfoFile, std::string& hashOut) {
  return NoThrow([&] {
    if (cardInfoFile.empty()) return KRO_E_INVALID_ARG;
    CkroInternalCIFManager1_1* manager = Manager();
    if (manager == nullptr) return KRO_E_UNAVAILABLE;
    const HostState host = StoredHost(*manager);
    if (!host.hostObject || !host.decoderTable) return KRO_E_UNAVAILABLE;
    return manager->AddFromBytes(cardInfoFile, hashOut);
  });
}

kroStatus AddCardInfo(CardInfoRef& info, std::string& hashOut) {
  return NoThrow([&] {
    if (!info.IsSet()) return KRO_E_NOT_INITIALISED;
    CkroInternalCIFManager1_1* manager = Manager();
    if (manager == nullptr) return KRO_E_UNAVAILABLE;
    // The decoder is not used here, but a repository without one is not ready.
    const HostState host = StoredHost(*manager);
    if (!host.hostObject || !host.decoderTable) return KRO_E_UNAVAILABLE;
    return manager->AddDecoded(info, hashOut);
  });
}

kroStatus ListCardInfoKeys(std::vector<std::string>& keys) {
  // The list is emptied before the call and again on any failure, so a caller never sees stale or
  // partial keys.
  keys.clear();
  const kroStatus status = NoThrow([&] {
    CkroInternalCIFManager1_1* manager = Manager();
    if (manager == nullptr || !StoredHost(*manager).hostObject) return KRO_E_UNAVAILABLE;
    return manager->ListKeys(keys);
  });
  if (status != KRO_OK) keys.clear();
  return status;
}

kroStatus GetCardInfo(const std::string& key, CardInfoRef& out) {
  return NoThrow([&] {
    if (key.empty()) return KRO_E_INVALID_ARG;
    CkroInternalCIFManager1_1* manager = Manager();
    if (manager == nullptr || !StoredHost(*manager).hostObject) return KRO_E_UNAVAILABLE;
    const kroStatus status = manager->Get(key, out);
    if (status != KRO_OK) return status;
    // A lookup the manager reports as successful but that leaves the reference unset is still a
    // failure for the host.
    return out.IsSet() ? KRO_OK : KRO_E_NOT_INITIALISED;
  });
}

kroStatus RemoveCardInfo(const std::string& key) {
  return NoThrow([&] {
    if (key.empty()) return KRO_E_INVALID_ARG;
    CkroInternalCIFManager1_1* manager = Manager();
    if (manager == nullptr || !StoredHost(*manager).hostObject) return KRO_E_UNAVAILABLE;
    return manager->Remove(key);
  });
}

// Every slot has the type the host calls it through.
template <typename Expected, typename Actual>
constexpr bool SameType(Actual) {
  return std::is_same_v<Expected, Actual>;
}
// Each assertion stops the build if a function's signature drifts from the type the host casts its
// slot back to.
static_assert(SameType<RepositoryTextFn>(&GetRepositoryName));
static_assert(SameType<RepositoryVersionFn>(&GetRepositoryVersion));
static_assert(SameType<RepositoryTextFn>(&GetRepositoryVendor));
static_assert(SameType<RepositoryInitFn>(&InitRepository));
static_assert(SameType<RepositoryClearFn>(&ClearRepository));
static_assert(SameType<RepositoryAddBytesFn>(&AddCardInfoFromBytes));
static_assert(SameType<RepositoryAddInfoFn>(&AddCardInfo));
static_assert(SameType<RepositoryListFn>(&ListCardInfoKeys));
static_assert(SameType<RepositoryGetFn>(&GetCardInfo));
static_assert(SameType<RepositoryRemoveFn>(&RemoveCardInfo));

template <typename Fn>
Krnl::HostWord Word(Fn fn) {
  // The word is only meaningful if cast back to the exact function type that the assertions above
  // check.
  return reinterpret_cast<Krnl::HostWord>(fn);
}

}  // namespace

// Expects a non-NULL table with room for every slot index. The export checks for NULL; this
// function does not.
void WriteRepositorySlots(RepositoryFunctionTable* table) {
  table[kSlotGetRepositoryName] = Word(&GetRepositoryName);
  table[kSlotGetRepositoryVersion] = Word(&GetRepositoryVersion);
  table[kSlotGetRepositoryVendor] = Word(&GetRepositoryVendor);
  table[kSlotInitRepository] = Word(&InitRepository);
  table[kSlotClearRepository] = Word(&ClearRepository);
  table[kSlotAddCardInfoFromBytes] = Word(&AddCardInfoFromBytes);
  table[kSlotAddCardInfo] = Word(&AddCardInfo);
  table[kSlotListCardInfoKeys] = Word(&ListCardInfoKeys);
  table[kSlotGetCardInfo] = Word(&GetCardInfo);
  table[kSlotRemoveCardInfo] = Word(&RemoveCardInfo);
}

}  // namespace cardinfo
