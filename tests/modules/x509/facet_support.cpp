/*
 * Shared helpers for the x509 tests: the one loaded module, fixture reading, open-and-decode, and
 * CallSlot, which calls any table slot by its number and reports its status, whether a failure
 * reset every output, and whether an answer carried a value. Each Call overload pre-sets the
 * slot's outputs to stale values, calls the slot, records the result through Check, and then frees
 * what the slot returned, skipping any output that still holds the stale marker. Every other
 * helper goes through Module, so that is where the module is first loaded.
 */
#include "tests/modules/x509/facet_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "kernel/export/byte_string.h"

namespace x509test {

namespace {

using krohost::CertReader;

// A value no slot hands out: stale outputs are pre-set to it.
void* const kStale = reinterpret_cast<void*>(uintptr_t{0x5A5A5A50});
// Count and integer outputs are pre-set to this value, so a slot that resets them to zero shows.
constexpr int32_t kStaleCount = 0x5A5A;
// The std::string twin outputs are pre-set to this text, so leftover text is detectable.
const std::string kStaleText = "stale text of an earlier call";

template <typename T>
T* Stale() {
  return static_cast<T*>(kStale);
}

// A bytes-like output pair: pre-set, then checked and released.
template <typename T>
struct Pair {
  // Both halves start stale, so Reset holds only when the slot wrote a null pointer and a zero
  // count.
  T* out = Stale<T>();
  int32_t count = kStaleCount;

  bool Reset() const { return out == nullptr && count == 0; }
};

// Only the check that fits the status is recorded: hasValue on KRO_OK, outputsReset on any
// failure. The other field is left as SlotCall sets it.
void Check(SlotCall& call, bool reset, bool value) {
  if (call.status == KRO_OK) {
    call.hasValue = value;
  } else {
    call.outputsReset = reset;
  }
}

// Null and the stale marker are never passed to std::free. Callers pass a count of 0 after a
// failure, so only the list itself can be freed then.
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

// Frees a buffer unless it is null or still holds the stale marker.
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
    // A load failure throws std::runtime_error with the loader's message when Module is first
    // used.
    if (!loaded) throw std::runtime_error(error);
    return loaded.release();
  }();
  return *reader;
}

// Reads a fixture from the KRO_X509_FIXTURES directory whole, in binary mode; a missing file
// throws.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KRO_X509_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns -1 only when Open fails. A failed Decode still returns the open handle, with Decode's
// status written to *decode when the caller asked for it, so tests can query partly decoded
// handles.
int32_t OpenDecoded(const std::string& bytes, kroStatus* decode) {
  int32_t handle = -1;
  if (Module().Open(bytes, &handle) != KRO_OK) return -1;
  const kroStatus status = Module().Decode(handle);
  if (decode != nullptr) *decode = status;
  return handle;
}

namespace {

// One call per slot type, with fresh outputs pre-set to stale values.
SlotCall Call(x509::CertOpenFn fn, int32_t) {
  // Open is always called with null input and zero length, so this records only its refusal status
  // and makes no output check.
  int32_t handle = kStaleCount;
  SlotCall call;
  call.status = fn(nullptr, 0, &handle);
  return call;
}

SlotCall Call(x509::CertHandleFn fn, int32_t h) {
  SlotCall call;
  call.status = fn(h);
  return call;
}

SlotCall Call(x509::CertNotSupportedFn fn, int32_t) {
  SlotCall call;
  call.status = fn();
  return call;
}

SlotCall Call(x509::CertIdFn fn, int32_t h) {
  SlotCall call;
  int32_t id = kStaleCount;
  call.status = fn(h, &id);
  // A failure must leave id at 0; any answer counts as a value.
  Check(call, id == 0, true);
  return call;
}

SlotCall Call(x509::CertNameListFn fn, int32_t h) {
  SlotCall call;
  Pair<TextTuple> list;
  call.status = fn(h, &list.out, &list.count);
  Check(call, list.Reset(), list.count > 0);
  FreeTuples(list.out, call.status == KRO_OK ? list.count : 0);
  return call;
}

SlotCall Call(x509::CertTextFn fn, int32_t h) {
  SlotCall call;
  Pair<char> text;
  call.status = fn(h, &text.out, &text.count);
  Check(call, text.Reset(), text.count > 0);
  FreeBuffer(text.out);
  return call;
}

SlotCall Call(x509::CertSignatureFn fn, int32_t h) {
  SlotCall call;
  Pair<void> oid;
  Pair<void> sig;
  Pair<void> spare;
  call.status = fn(h, &oid.out, &oid.count, &sig.out, &sig.count, &spare.out, &spare.count);
  // An answer counts as a value when it has signature bytes and the spare output is still null
  // with a zero count. A failure counts as reset only when all three outputs are reset.
  Check(call, oid.Reset() && sig.Reset() && spare.Reset(), sig.count > 0 && spare.Reset());
  FreeBuffer(oid.out);
  FreeBuffer(sig.out);
  FreeBuffer(spare.out);
  return call;
}

SlotCall Call(x509::CertPublicKeyFn fn, int32_t h) {
  SlotCall call;
  ByteStringList list{kStaleCount, Stale<ByteString>()};
  call.status = fn(h, &list);
  // A public key answer counts as a value only with exactly three items.
  Check(call, list.count == 0 && list.items == nullptr, list.count == 3);
  FreeByteStrings(list.items, call.status == KRO_OK ? list.count : 0);
  return call;
}

SlotCall Call(x509::CertBasicConstraintsFn fn, int32_t h) {
  SlotCall call;
  int32_t isCA = kStaleCount;
  int32_t selfIssued = kStaleCount;
  call.status = fn(h, &isCA, &selfIssued);
  Check(call, isCA == 0 && selfIssued == 0, true);
  return call;
}

SlotCall Call(x509::CertUrlsFn fn, int32_t h) {
  SlotCall call;
  Pair<ByteString> items;
  call.status = fn(h, &items.out, &items.count);
  Check(call, items.Reset(), items.count > 0);
  FreeByteStrings(items.out, call.status == KRO_OK ? items.count : 0);
  return call;
}

SlotCall Call(x509::CertExtensionFn fn, int32_t h) {
  SlotCall call;
  Pair<ByteString> items;
  // The extension query always asks for the OID text 2.5.29.14.
  call.status = fn(h, "2.5.29.14", &items.out, &items.count);
  Check(call, items.Reset(), items.count > 0);
  FreeByteStrings(items.out, call.status == KRO_OK ? items.count : 0);
  return call;
}

SlotCall Call(x509::CertExtKeyUsageFn fn, int32_t h) {
  SlotCall call;
  int32_t critical = kStaleCount;
  Pair<TextTuple> list;
  call.status = fn(h, &critical, &list.out, &list.count);
  Check(call, critical == 0 && list.Reset(), list.count > 0);
  FreeTuples(list.out, call.status == KRO_OK ? list.count : 0);
  return call;
}

SlotCall Call(x509::CertSignatureStrFn fn, int32_t h) {
  SlotCall call;
  std::string oid = kStaleText;
  std::string sig = kStaleText;
  std::string spare = kStaleText;
  call.status = fn(h, &oid, &sig, &spare);
  // The OID output is assigned whenever the handle is decoded.
  Check(call, sig.empty() && spare.empty() && oid != kStaleText, !sig.empty() && spare.empty());
  return call;
}

SlotCall Call(x509::CertStringFn fn, int32_t h) {
  SlotCall call;
  std::string out = kStaleText;
  call.status = fn(h, &out);
  Check(call, out.empty(), !out.empty());
  return call;
}

SlotCall Call(x509::CertBytesFn fn, int32_t h) {
  SlotCall call;
  Pair<void> bytes;
  call.status = fn(h, &bytes.out, &bytes.count);
  Check(call, bytes.Reset(), bytes.count > 0);
  FreeBuffer(bytes.out);
  return call;
}

}  // namespace

// The call is chosen by the slot's type in the table's description.
SlotCall CallSlot(size_t slot, int32_t h) {
  const CertReader& m = Module();
  SlotCall call;
  // Dispatch passes a type whose value is the slot number, so Fn yields the slot's typed function
  // and overload resolution picks the matching Call. A number with no description makes Dispatch
  // return false, and then CallSlot throws std::out_of_range.
  const bool described = x509::CertSlots::Dispatch(
      slot, [&](auto s) { call = Call(m.Fn<decltype(s)::value>(), h); });
  if (!described) throw std::out_of_range("no slot " + std::to_string(slot));
  return call;
}

}  // namespace x509test
