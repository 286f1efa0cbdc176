/*
 * Helpers that the PKCS#12 tests use to drive the module. They provide a module loaded once per
 * process with its facet block pointing at the counting cipher suite, fixture reading, and BMP
 * password encoding. LoadAndDecode makes one full load, decode, fetch and release pass, copying
 * every result into owned strings and freeing the module's buffers. Element pulls one element out
 * of a DER SEQUENCE. Slot<S>() reaches each slot through Module(), so whichever helper calls first
 * triggers the load.
 */
#include "tests/modules/pkcs12/p12_module_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kernel/asn1/parse_der.h"

namespace p12test {

krohost::LoadedDecoder& Module() {
  // Function-local static, initialised on the first call only; if the load throws, the next call
  // tries again.
  static std::unique_ptr<krohost::LoadedDecoder> module = [] {
    std::string error;
    auto loaded = krohost::LoadedDecoder::Load(
        Krnl::kPkcs12Contract, KRO_P12_MODULE, &error,
        krofake::CountingCipherSuite::Instance().Record());
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *module;
}

std::string Fixture(const std::string& name) {
  // Binary mode, so the DER bytes are read unchanged on platforms that translate newlines.
  std::ifstream in(std::string(KRO_P12_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BmpPassword(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) {
    out += '\0';
    out += c;
  }
  out += std::string(2, '\0');
  return out;
}

namespace {

// Copies an item's bytes into a string and frees them; an empty item leaves allNull alone only
// when it is exactly {NULL, 0}, so {ptr, 0} or {NULL, 5} clears it.
std::string Take(ByteString& item, bool* allNull) {
  std::string value;
  if (item.bytes != nullptr && item.length > 0) {
    value.assign(reinterpret_cast<const char*>(item.bytes), static_cast<size_t>(item.length));
  } else if (item.bytes != nullptr || item.length != 0) {
    *allNull = false;
  }
  std::free(item.bytes);
  return value;
}

}  // namespace

Decoded LoadAndDecode(const std::string& bytes, const std::string& password) {
  Decoded d;
  int32_t handle = -1;
  d.load = Slot<p12::kSlotLoad>()(bytes.data(), static_cast<int32_t>(bytes.size()), &handle);
  // On a load failure the other statuses stay 0 and there is no handle to release.
  if (d.load != KRO_OK) return d;
  d.decode = Slot<p12::kSlotDecode>()(handle, password.data(),
                                       static_cast<int32_t>(password.size()));
  // Keys and certificates are fetched even after a failed decode, so tests can check that nothing
  // is handed out.
  ByteStringList* keys = nullptr;
  int32_t keyCount = 0;
  d.keysStatus = Slot<p12::kSlotGetKeys>()(handle, &keys, &keyCount);
  if (d.keysStatus == KRO_OK) {
    for (int32_t k = 0; k < keyCount; ++k) {
      ByteStringList& list = keys[k];
      Key key;
      // A list of any other length has its items freed and is recorded as a Key with every field
      // empty.
      if (list.count == static_cast<int32_t>(p12::kKeyItems)) {
        key.algorithm = Take(list.items[p12::kKeyItemAlgorithm], &key.absentItemsAreNull);
        key.privateKeyInfo = Take(list.items[p12::kKeyItemPrivateKeyInfo], &key.absentItemsAreNull);
        key.keyUsage = Take(list.items[p12::kKeyItemKeyUsage], &key.absentItemsAreNull);
        key.certificate = Take(list.items[p12::kKeyItemCertificate], &key.absentItemsAreNull);
        key.localKeyId = Take(list.items[p12::kKeyItemLocalKeyId], &key.absentItemsAreNull);
      } else {
        for (int32_t i = 0; i < list.count; ++i) std::free(list.items[i].bytes);
      }
      std::free(list.items);
      d.keys.push_back(key);
    }
    std::free(keys);
  }
  ByteString* certs = nullptr;
  int32_t certCount = 0;
  d.certsStatus = Slot<p12::kSlotGetUnpairedCerts>()(handle, &certs, &certCount);
  // When the slot leaves its outputs alone, certs stays null and certCount 0, so the loop runs
  // zero times.
  for (int32_t i = 0; i < certCount; ++i) {
    bool ignored = true;
    d.unpaired.push_back(Take(certs[i], &ignored));
  }
  std::free(certs);
  Slot<p12::kSlotRelease>()(handle);
  return d;
}

std::string Element(const std::string& der, uint32_t i) {
  asn1::ParseResult parsed;
  // Returns empty for DER that doesn't parse, for a missing tree, or when i is past the last
  // child.
  if (!asn1::ParseDerTree(der, &parsed, nullptr, nullptr) || !parsed.tree.IsSet()) return {};
  const asn1::AObjRef* child = parsed.tree->Child(i);
  if (child == nullptr || !child->IsSet()) return {};
  return asn1::EncodeToString(**child, der);
}

}  // namespace p12test
