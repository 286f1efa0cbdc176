#include "tests/modules/x509/facet_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "kernel/export/byte_string.h"

namespace x509test {

namespace {

using krohost::CertReader;

// A value no slot hands out: stale outputs are pre-set to it.
void* const kStale = reinterpret_cast<void*>(uintptr_t{0x5A5A5A50});
constexpr int32_t kStaleCount = 0x5A5A;
const std::string kStaleText = "stale text of an earlier call";

template <typename T>
T* Stale() {
  return static_cast<T*>(kStale);
}

// A bytes-like output pair: pre-set, then checked and released.
template <typename T>
struct Pair {
  T* out = Stale<T>();
  int32_t count = kStaleCount;

  bool Reset() const { return out == nullptr && count == 0; }
};

void Check(SlotCall& call, bool reset, bool value) {
  if (call.status == KRO_OK) {
    call.hasValue = value;
  } else {
    call.outputsReset = reset;
  }
}

void FreeTuples(TextTuple* list, int32_t count) {
  if (list == nullptr || list == Stale<TextTuple>()) return;
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t k = 0; k < list[i].count; ++k) std::free(list[i].strings[k]);
    std::free(list[i].strings);
  }
  std::free(list);
}

void FreeByteStrings(ByteString* items, int32_t count) {
  if (items == nullptr || items == Stale<ByteString>()) return;
  for (int32_t i = 0; i < count; ++i) std::free(items[i].bytes);
  std::free(items);
}

template <typename T>
void FreeBuffer(T* p) {
  if (p != nullptr && p != Stale<T>()) std::free(p);
}

}  // namespace

const CertReader& Module() {
  // Loaded once and never unloaded, as the client's kernel keeps its
  // modules: the module's never-released statics stay reachable.
  static const CertReader* reader = [] {
    std::string error;
    auto loaded = CertReader::Load(KRO_X509_MODULE, &error);
    if (!loaded) throw std::runtime_error(error);
    return loaded.release();
  }();
  return *reader;
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KRO_X509_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int32_t OpenDecoded(const std::string& bytes, kroStatus* decode) {
  int32_t handle = -1;
  if (Module().Open(bytes, &handle) != KRO_OK) return -1;
  const kroStatus status = Module().Decode(handle);
  if (decode != nullptr) *decode = status;
  return handle;
}

SlotCall CallSlot(size_t slot, int32_t h) {
  using namespace x509;
  const CertReader& m = Module();
  SlotCall call;
  switch (slot) {
    case kSlotDecode:
    case kSlotClose:
      call.status = m.Slot<CertHandleFn>(slot)(h);
      return call;
    case kSlotNotSupported34:
    case kSlotNotSupported35:
    case kSlotNotSupported36:
      call.status = m.Slot<CertNotSupportedFn>(slot)();
      return call;
    case kSlotGetId: {
      int32_t id = kStaleCount;
      call.status = m.Slot<CertIdFn>(slot)(h, &id);
      Check(call, id == 0, true);
      return call;
    }
    case kSlotGetIssuerAttrs:
    case kSlotGetSubjectAttrs:
    case kSlotGetSubjectAltName: {
      Pair<TextTuple> list;
      call.status = m.Slot<CertNameListFn>(slot)(h, &list.out, &list.count);
      Check(call, list.Reset(), list.count > 0);
      FreeTuples(list.out, call.status == KRO_OK ? list.count : 0);
      return call;
    }
    case kSlotGetXml:
    case kSlotGetKeyUsage: {
      Pair<char> text;
      call.status = m.Slot<CertTextFn>(slot)(h, &text.out, &text.count);
      Check(call, text.Reset(), text.count > 0);
      FreeBuffer(text.out);
      return call;
    }
    case kSlotGetSignature: {
      Pair<void> oid;
      Pair<void> sig;
      Pair<void> spare;
      call.status = m.Slot<CertSignatureFn>(slot)(h, &oid.out, &oid.count, &sig.out, &sig.count,
                                                  &spare.out, &spare.count);
      Check(call, oid.Reset() && sig.Reset() && spare.Reset(), sig.count > 0 && spare.Reset());
      FreeBuffer(oid.out);
      FreeBuffer(sig.out);
      FreeBuffer(spare.out);
      return call;
    }
    case kSlotGetPublicKey: {
      ByteStringList list{kStaleCount, Stale<ByteString>()};
      call.status = m.Slot<CertPublicKeyFn>(slot)(h, &list);
      Check(call, list.count == 0 && list.items == nullptr, list.count == 3);
      FreeByteStrings(list.items, call.status == KRO_OK ? list.count : 0);
      return call;
    }
    case kSlotGetBasicConstraints: {
      int32_t isCA = kStaleCount;
      int32_t selfIssued = kStaleCount;
      call.status = m.Slot<CertBasicConstraintsFn>(slot)(h, &isCA, &selfIssued);
      Check(call, isCA == 0 && selfIssued == 0, true);
      return call;
    }
    case kSlotGetCrlUrls:
    case kSlotGetOcspUrls:
    case kSlotGetExtension: {
      Pair<ByteString> items;
      if (slot == kSlotGetExtension) {
        call.status = m.Slot<CertExtensionFn>(slot)(h, "2.5.29.14", &items.out, &items.count);
      } else {
        call.status = m.Slot<CertUrlsFn>(slot)(h, &items.out, &items.count);
      }
      Check(call, items.Reset(), items.count > 0);
      FreeByteStrings(items.out, call.status == KRO_OK ? items.count : 0);
      return call;
    }
    case kSlotGetExtKeyUsage: {
      int32_t critical = kStaleCount;
      Pair<TextTuple> list;
      call.status = m.Slot<CertExtKeyUsageFn>(slot)(h, &critical, &list.out, &list.count);
      Check(call, critical == 0 && list.Reset(), list.count > 0);
      FreeTuples(list.out, call.status == KRO_OK ? list.count : 0);
      return call;
    }
    case kSlotGetSignatureStr: {
      std::string oid = kStaleText;
      std::string sig = kStaleText;
      std::string spare = kStaleText;
      call.status = m.Slot<CertSignatureStrFn>(slot)(h, &oid, &sig, &spare);
      // The OID output is assigned whenever the handle is decoded.
      Check(call, sig.empty() && spare.empty() && oid != kStaleText, !sig.empty() && spare.empty());
      return call;
    }
    default:
      break;
  }
  if (slot >= kSlotGetDerStr && slot <= kSlotGetXmlStr) {
    std::string out = kStaleText;
    call.status = m.Slot<CertStringFn>(slot)(h, &out);
    Check(call, out.empty(), !out.empty());
    return call;
  }
  Pair<void> bytes;
  call.status = m.Slot<CertBytesFn>(slot)(h, &bytes.out, &bytes.count);
  Check(call, bytes.Reset(), bytes.count > 0);
  FreeBuffer(bytes.out);
  return call;
}

}  // namespace x509test
