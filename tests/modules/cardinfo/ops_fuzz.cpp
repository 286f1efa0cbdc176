// Fuzz target: sequences of manager operations over the stand-in host, with
// the host's faults and the host's own changes to objects it holds. After
// every step the store must be consistent: keys unique and in byte order,
// no two stored card types alike, no hash handle left open.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "modules/cardinfo/manager/cif_manager.h"
#include "modules/cardinfo/model/card_info.h"
#include "tests/fakes/cardinfo/cardinfo_host.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool FixedClock(int64_t* seconds) {
  *seconds = 1356998399;
  return true;
}

void CheckStore(cardinfo::CkroInternalCIFManager1_1& manager, krofake::CardInfoHost& host) {
  std::vector<std::string> keys;
  Check(manager.ListKeys(keys) == KRO_OK);
  Check(keys.size() == manager.entries.size());
  std::set<std::string> identifiers;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) Check(keys[i - 1] < keys[i]);
    Check(keys[i].size() >= 4 && keys[i][0] == '0');
    const std::string* id = nsiso::CardTypeIdentifier(manager.entries[keys[i]].Get());
    if (id != nullptr && !id->empty()) Check(identifiers.insert(*id).second);
  }
  Check(host.openHandles == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  krofake::CardInfoHost host;
  cardinfo::CkroInternalCIFManager1_1 manager;
  manager.hostObject = host.hostObject();
  manager.decoderTable = host.decoderTable();
  manager.clock = &FixedClock;
  std::vector<cardinfo::CardInfoRef> held;

  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  // Enough steps for any interplay; more only slow the search down.
  for (int step = 0; step < 40 && i < size; ++step) {
    const uint8_t op = next();
    const uint8_t arg = next();
    std::string hash;
    std::vector<std::string> keys;
    manager.ListKeys(keys);
    const std::string key = keys.empty() ? std::string("001_x") : keys[arg % keys.size()];
    const int64_t counter = manager.addCounter;
    kroStatus status = KRO_OK;
    switch (op % 8) {
      case 0: {  // bytes: a script when the high bit is set, raw otherwise
        const size_t n = std::min<size_t>(arg % 48, size - i);
        std::vector<uint8_t> file;
        if (op & 0x80) {
          const std::string header = "cardinfo\n";
          file.assign(header.begin(), header.end());
        }
        file.insert(file.end(), data + i, data + i + n);
        i += n;
        status = manager.AddFromBytes(file, hash);
        break;
      }
      case 1: {
        cardinfo::CardInfoRef info = ecard::NewMember<nsiso::CkroCardInfoType>();
        info->cardType->objectIdentifier->value = "urn:" + std::to_string(arg % 16);
        status = manager.AddDecoded(info, hash);
        if (op & 0x80) held.push_back(info);
        break;
      }
      case 2: {
        cardinfo::CardInfoRef out;
        if (manager.Get(key, out) == KRO_OK) {
          Check(out.IsSet());
          held.push_back(out);
        }
        break;
      }
      case 3:
        manager.Remove(key);
        break;
      case 4:
        Check(manager.Clear() == KRO_OK);
        break;
      case 5:  // the host's faults
        host.failOpen = (arg & 1) ? KRO_E_ACCESS_DENIED : KRO_OK;
        host.failUpdate = (arg & 2) ? KRO_E_FAILED : KRO_OK;
        host.failFinal = (arg & 4) ? KRO_E_DECODE : KRO_OK;
        host.emptyDigest = (arg & 8) != 0;
        break;
      case 6:  // the host changes or drops what it holds
        if (!held.empty()) {
          cardinfo::CardInfoRef& ref = held[arg % held.size()];
          if (arg & 0x80) {
            ref.Release();
          } else if (ref.IsSet()) {
            ref->cardType.Release();
          }
        }
        break;
      default:
        manager.entries.size();
        break;
    }
    // The counter moves by one exactly on a successful addition.
    const bool added = (op % 8 <= 1) && status == KRO_OK;
    Check(manager.addCounter == counter + (added ? 1 : 0));
    if (op % 8 <= 1 && status != KRO_OK) Check(hash.empty());
    CheckStore(manager, host);
  }
  return 0;
}
