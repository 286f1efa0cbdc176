/*
 * Fakes the kernel side that the CardInfo repository calls: a SHA-1 hash provider and a
 * script-driven decoder, both plain functions stored as words in tables that the CardInfoHost
 * constructor fills. These functions reach their host only through g_current, so a host must be
 * alive before any table function runs. Each function counts its call and applies any injected
 * fault before doing its work. Hash handles are heap HashState objects whose bytes are copied into
 * the host's hashed list at Final. Decode either runs a "cardinfo" script through Fill or stamps a
 * raw identifier into an existing skeleton.
 */
#include "tests/fakes/cardinfo/cardinfo_host.h"

#include <cryptopp/sha.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <type_traits>

#include "modules/cardinfo/model/card_info.h"

namespace krofake {
namespace {

using cardinfo::CardInfoRef;
using cardinfo::HashHandle;

// Every table function dereferences this without a null check, so they may only run between a
// host's construction and its destruction.
CardInfoHost* g_current = nullptr;

// The state behind one HashHandle: the running digest plus a copy of every byte given, so Final
// can report exactly what was hashed.
struct HashState {
  CryptoPP::SHA1 sha;
  std::string input;
};

// Lower-case, high nibble first: byte 0xA5 gives "a5"; an empty input gives an empty string.
std::string Hex(const uint8_t* data, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 0x0F]);
  }
  return text;
}

// An odd length fails at once. Each pair must be consumed whole by strtoul, so "0g" fails. On
// failure, out keeps the bytes parsed so far, and empty text gives an empty vector and true.
bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return false;
    out->push_back(static_cast<uint8_t>(value));
  }
  return true;
}

// ---- hash provider ----

// Host functions are C functions: none lets an exception out.
template <typename Body>
kroStatus Caught(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // Allocation failure becomes a status instead of crossing the C boundary; no other exception
    // type is caught here.
    return KRO_E_NO_MEMORY;
  }
}

kroStatus HashOpenBody(const char* provider, const char* algorithm, HashHandle* out) {
  CardInfoHost* host = g_current;
  // The call and both texts are recorded before any check, so tests can inspect them even when
  // failOpen is set; null texts are stored as empty.
  ++host->calls.open;
  host->lastProvider = provider != nullptr ? provider : "";
  host->lastAlgorithm = algorithm != nullptr ? algorithm : "";
  if (host->failOpen != KRO_OK) return host->failOpen;
  // Only the exact provider and algorithm names from the contract are accepted, and a null out is
  // also reported as not supported.
  if (host->lastProvider != cardinfo::kHashProviderName ||
      host->lastAlgorithm != cardinfo::kHashAlgorithmName || out == nullptr) {
    return KRO_E_NOT_SUPPORTED;
  }
  *out = new HashState();
  // HashClose decrements this, so a handle that is never closed leaves it above zero.
  ++host->openHandles;
  return KRO_OK;
}

kroStatus HashOpen(const char* provider, const char* algorithm, HashHandle* out) {
  return Caught([&] { return HashOpenBody(provider, algorithm, out); });
}

kroStatus HashUpdate(HashHandle handle, const uint8_t* data, int32_t length) {
  CardInfoHost* host = g_current;
  ++host->calls.update;
  // The fault comes before the argument checks; a length of 0 with null data is valid and hashes
  // nothing.
  if (host->failUpdate != KRO_OK) return host->failUpdate;
  if (handle == nullptr || length < 0 || (data == nullptr && length != 0)) {
    return KRO_E_INVALID_ARG;
  }
  auto* state = static_cast<HashState*>(handle);
  // The append comes first, so if it throws bad_alloc the digest has not seen the bytes either.
  return Caught([&] {
    state->input.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    state->sha.Update(data, static_cast<size_t>(length));
    return KRO_OK;
  });
}

kroStatus HashFinal(HashHandle handle, uint8_t** digest, int32_t* length) {
  CardInfoHost* host = g_current;
  ++host->calls.final;
  if (host->failFinal != KRO_OK) return host->failFinal;
  if (handle == nullptr || digest == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  auto* state = static_cast<HashState*>(handle);
  try {
    // The input is recorded before the emptyDigest and malloc branches, so it is recorded even
    // when no digest comes back; the handle stays open until HashClose.
    host->hashed.push_back(state->input);
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
  if (host->emptyDigest) {
    *digest = nullptr;
    *length = 0;
    return KRO_OK;
  }
  // The digest goes to the caller in a malloc'd buffer of SHA-1's 20 bytes.
  auto* bytes = static_cast<uint8_t*>(std::malloc(CryptoPP::SHA1::DIGESTSIZE));
  if (bytes == nullptr) return KRO_E_NO_MEMORY;
  state->sha.Final(bytes);
  *digest = bytes;
  *length = CryptoPP::SHA1::DIGESTSIZE;
  return KRO_OK;
}

kroStatus HashClose(HashHandle handle) {
  CardInfoHost* host = g_current;
  ++host->calls.close;
  // A null handle is still counted, but openHandles is left as it was.
  if (handle == nullptr) return KRO_E_INVALID_ARG;
  delete static_cast<HashState*>(handle);
  --host->openHandles;
  return KRO_OK;
}

// ---- decoder ----

// Adopt owns the object from the call on, also when its holder fails.
template <typename T>
ecard::Ref<ecard::CkroIBaseType> NewElement(T** object) {
  // The element is adopted straight away, and the concrete pointer goes back through object so the
  // caller can fill its fields after the element is stored in a list.
  T* built = new T();
  auto element = ecard::Ref<ecard::CkroIBaseType>::Adopt(built);
  *object = built;
  return element;
}

// Reads the script line by line. The first word is the directive and the rest, with leading blanks
// removed, is its argument. An error returns at once and leaves the earlier changes in target. A
// "status" line only sets the value returned at the end, so a later status overrides it.
kroStatus Fill(CardInfoRef* target, std::istream& script, CardInfoHost* host) {
  kroStatus result = KRO_OK;
  std::string line;
  while (std::getline(script, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string directive, rest;
    words >> directive;
    std::getline(words >> std::ws, rest);
    // This is fetched again for each line because replace, empty-holder and no-holder change what
    // the target holds.
    nsiso::CkroCardInfoType* info = target->Get();
    const bool needsInfo = directive == "id" || directive == "name" || directive == "atr" ||
                           directive == "version" || directive == "drop-card-type";
    // Only these directives write into the object; status, replace, empty-holder, no-holder and
    // callback work without one.
    if (needsInfo && info == nullptr) return KRO_E_DECODE;
    // After drop-card-type, id, name and version fail here, while atr still works because it
    // writes to cardIdentification.
    if ((directive == "id" || directive == "name" || directive == "version") &&
        !info->cardType.IsSet()) {
      return KRO_E_DECODE;
    }
    if (directive == "id") {
      info->cardType->objectIdentifier->value = rest;
    } else if (directive == "name") {
      ecard::CkroStringType* text = nullptr;
      info->cardType->cardTypeName->elements.push_back(NewElement(&text));
      text->value = rest;
    } else if (directive == "atr") {
      ecard::CkroHexBinaryType* hex = nullptr;
      auto element = NewElement(&hex);
      // On bad hex the new element is never stored, so the ATR list stays unchanged.
      if (!ParseHex(rest, &hex->binary->value)) return KRO_E_DECODE;
      info->cardIdentification->atr->elements.push_back(element);
    } else if (directive == "version") {
      std::istringstream parts(rest);
      auto& version = *info->cardType->version;
      parts >> version.majorVersion->value >> version.minorVersion->value >>
          version.subminorVersion->value;
    } else if (directive == "status") {
      // Parsed as hex: "status 1f" gives 0x1f. Text that is not hex parses as 0.
      result = static_cast<kroStatus>(std::strtoul(rest.c_str(), nullptr, 16));
    } else if (directive == "replace") {
      *target = ecard::NewMember<nsiso::CkroCardInfoType>();
    } else if (directive == "drop-card-type") {
      info->cardType.Release();
    } else if (directive == "empty-holder") {
      *target = CardInfoRef::Adopt(nullptr);
    } else if (directive == "no-holder") {
      // This leaves no holder at all, unlike empty-holder, which keeps a holder with no object.
      target->Release();
    } else if (directive == "callback") {
      // An unset hook makes the directive do nothing.
      if (host->onDecode) host->onDecode();
    } else {
      return KRO_E_DECODE;
    }
  }
  return result;
}

// Each byte is XORed into the state, which is then multiplied by the FNV prime.
uint64_t Fnv1a(const uint8_t* data, size_t length) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < length; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

kroStatus DecodeBody(int32_t reserved, const uint8_t* data, int32_t length,
                     CardInfoRef* target) {
  CardInfoHost* host = g_current;
  ++host->calls.decode;
  // reserved must be 0 and the data non-empty.
  if (reserved != 0 || data == nullptr || length <= 0 || target == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  const std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  static const std::string kHeader = "cardinfo\n";
  // Only input that starts with exactly "cardinfo" and a newline is treated as a script; the
  // header is cut off before Fill reads it.
  if (text.compare(0, kHeader.size(), kHeader) == 0) {
    std::istringstream script(text.substr(kHeader.size()));
    return Fill(target, script, host);
  }
  // Raw input can only write into an existing object; the decoder never creates one here.
  if (!target->IsSet()) return KRO_E_DECODE;
  uint8_t id[8];
  const uint64_t h = Fnv1a(data, static_cast<size_t>(length));
  // Bytes are taken most significant first, so h = 0x0123456789abcdef gives
  // "raw-0123456789abcdef".
  for (int i = 0; i < 8; ++i) id[i] = static_cast<uint8_t>(h >> (56 - 8 * i));
  target->Get()->cardType->objectIdentifier->value = "raw-" + Hex(id, sizeof id);
  return KRO_OK;
}

kroStatus Decode(int32_t reserved, const uint8_t* data, int32_t length, CardInfoRef* target) {
  return Caught([&] { return DecodeBody(reserved, data, length, target); });
}

template <typename Fn>
Krnl::HostWord Word(Fn fn) {
  return reinterpret_cast<Krnl::HostWord>(fn);
}

}  // namespace

// Links host words to the hash record and the hash record to the hash table. The static_asserts
// tie each function's signature to the contract's pointer type, so a mismatch fails at compile
// time instead of at a call.
CardInfoHost::CardInfoHost() {
  hostWords[cardinfo::kHostObjectHashRecordWord] = hashRecord.data();
  hashRecord[cardinfo::kHashRecordTableWord] = hashTable.data();
  static_assert(std::is_same_v<decltype(&HashOpen), cardinfo::HashOpenFn>);
  static_assert(std::is_same_v<decltype(&HashUpdate), cardinfo::HashUpdateFn>);
  static_assert(std::is_same_v<decltype(&HashFinal), cardinfo::HashFinalFn>);
  static_assert(std::is_same_v<decltype(&HashClose), cardinfo::HashCloseFn>);
  static_assert(std::is_same_v<decltype(&Decode), cardinfo::CardInfoDecodeFn>);
  hashTable[cardinfo::kHashSlotOpen] = Word(&HashOpen);
  hashTable[cardinfo::kHashSlotUpdate] = Word(&HashUpdate);
  hashTable[cardinfo::kHashSlotFinal] = Word(&HashFinal);
  hashTable[cardinfo::kHashSlotClose] = Word(&HashClose);
  decoderWords[cardinfo::kDecoderSlotDecode] = Word(&Decode);
  // The newest host wins: constructing a second host also redirects the calls that arrive through
  // the first host's tables.
  g_current = this;
}

CardInfoHost::~CardInfoHost() {
  // Destroying an older host leaves the newer one reachable, and destroying the current one leaves
  // null rather than the previous host.
  if (g_current == this) g_current = nullptr;
}

std::vector<uint8_t> CardInfoScript(const std::vector<std::string>& lines) {
  std::string text = "cardinfo\n";
  // For example {"id x"} gives "cardinfo\nid x\n".
  for (const std::string& line : lines) text += line + "\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> CardInfoWithId(const std::string& identifier) {
  return CardInfoScript({"id " + identifier});
}

// Gives 40 hex characters, in the same form that HashFinal's digest takes after Hex.
std::string Sha1Hex(const std::string& bytes) {
  CryptoPP::SHA1 sha;
  uint8_t digest[CryptoPP::SHA1::DIGESTSIZE];
  sha.CalculateDigest(digest, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return Hex(digest, sizeof digest);
}

}  // namespace krofake
