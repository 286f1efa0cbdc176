// kroKeyBagReader: the four exports of the decoder contract and the 21-slot
// FacetTable that DecP12_InitFacet writes at FacetBlock word 429.
#include <new>
#include <sstream>
#include <string>
#include <type_traits>

#include "kernel/contract/decoder_host.h"
#include "kernel/export/export_buffers.h"
#include "kernel/registry/handle_registry.h"
#include "modules/pkcs12/ckro_dec_resp_p12.h"
#include "modules/pkcs12/p12_slots.h"
#include "modules/pkcs12/pbe_decrypt.h"

namespace {

using Krnl::CkroDecRespP12;
using Krnl::HandleRegistry;

struct P12Module;
using Host = Krnl::DecoderHost<P12Module>;

// Runs a slot body; no exception (Crypto++ or allocation) leaves the module.
template <typename Body>
kroStatus Guarded(Body&& body) {
  // Guarded takes any callable returning kroStatus; an exception from the body becomes a status,
  // with KRO_E_NO_MEMORY only for std::bad_alloc and KRO_E_FAILED for anything else.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  } catch (...) {
    return KRO_E_FAILED;
  }
}

// The schema of a decoded handle, or NULL.
CkroDecRespP12* LookupP12(int32_t handle) {
  // The dynamic_cast gives NULL both when the handle has no schema and when its schema is of
  // another class, so callers see one "not a decoded PKCS#12 handle" case.
  return dynamic_cast<CkroDecRespP12*>(
      HandleRegistry::Instance().LookupSchemaLocked(static_cast<HandleRegistry::Handle>(handle)));
}

kroStatus P12Load(const void* data, int32_t length, int32_t* handle) {
  // Length 0 is accepted with a NULL pointer and loads an empty input; `*handle` is written only
  // on success.
  if (handle == nullptr || length < 0 || (data == nullptr && length > 0)) {
    return KRO_E_INVALID_ARG;
  }
  return Guarded([&] {
    // The bytes as they are: no PEM or Base64 step.
    auto input = Krnl::MakeRef<std::string>();
    if (length > 0) input->assign(static_cast<const char*>(data), static_cast<size_t>(length));
    const HandleRegistry::Handle added = HandleRegistry::Instance().Add(input);
    if (added == HandleRegistry::kNoHandle) return KRO_E_NO_MEMORY;
    *handle = static_cast<int32_t>(added);
    return KRO_OK;
  });
}

kroStatus P12Decode(int32_t handle, const char* password, int32_t passwordLength) {
  if (passwordLength < 0 || (password == nullptr && passwordLength > 0)) {
    return KRO_E_INVALID_ARG;
  }
  // `secret` lives outside Guarded so that WipeString also runs when the body returns early or
  // throws.
  std::string secret;
  const kroStatus status = Guarded([&] {
    HandleRegistry& registry = HandleRegistry::Instance();
    const auto h = static_cast<HandleRegistry::Handle>(handle);
    auto* p12 = new CkroDecRespP12(Host::HostFacetBlock(), registry);
    // The RefPtr adopts the new schema, so a handle that Parse or Build rejects does not leak it;
    // `p12` is only a plain pointer into the same object.
    const auto schema = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(p12);
    // No parser limits.
    const unsigned noLimit = 0;
    // Parse must come before Build: Build attaches the schema to the parsed tree, and a failure in
    // either step is reported as KRO_E_DECODE before the password is read.
    if (!registry.Parse(h, &noLimit, &noLimit)) return KRO_E_DECODE;
    if (!registry.Build(h, schema)) return KRO_E_DECODE;
    // With length 0 the password stays empty, so a NULL password derives from an empty string.
    if (passwordLength > 0) secret.assign(password, static_cast<size_t>(passwordLength));
    // The || stops early, so certificates are not decrypted when a key fails. DecryptCertBags is
    // false when there are no keys, so a PFX without key bags also returns KRO_E_DECRYPT.
    if (!p12->DecryptKeyBags(secret) || !p12->DecryptCertBags(secret)) return KRO_E_DECRYPT;
    return KRO_OK;
  });
  p12::WipeString(secret);
  return status;
}

kroStatus P12Release(int32_t handle) {
  // Runs without Guarded and reports KRO_OK whatever the handle, including one that was never
  // loaded.
  HandleRegistry::Instance().Remove(static_cast<HandleRegistry::Handle>(handle));
  return KRO_OK;
}

kroStatus P12GetText(int32_t handle, void** text, int32_t* length) {
  return Guarded([&] {
    CkroDecRespP12* p12 = LookupP12(handle);
    if (p12 == nullptr) return KRO_E_INVALID_ARG;
    std::ostringstream out;
    // WriteXml writes nothing for this class, so the exported text is always empty.
    p12->WriteXml(out, nullptr);
    return Krnl::ExportString(out.str(), text, length);
  });
}

kroStatus P12NotSupported() { return KRO_E_NOT_SUPPORTED; }

// Slots 9-18: this module keeps no summary data.
kroStatus NoSummary(int32_t handle) {
  // A handle that is unknown or not yet decoded gives KRO_E_INVALID_ARG, and a decoded one gives
  // KRO_E_NO_VALUE. The output arguments of slots 9-18 are never touched.
  return LookupP12(handle) == nullptr ? KRO_E_INVALID_ARG : KRO_E_NO_VALUE;
}
kroStatus P12SummaryGetA(int32_t handle, void**, int32_t*) { return NoSummary(handle); }
kroStatus P12SummaryPresent(int32_t handle) { return NoSummary(handle); }
kroStatus P12SummaryGetB(int32_t handle, void**, int32_t*) { return NoSummary(handle); }
kroStatus P12SummaryGetTriple(int32_t handle, ByteString**, int32_t*) {
  // This is the only slot that takes the host context's lock, and it holds it across the lookup.
  EventMutexGuard lock(&Host::Context().lock);
  return NoSummary(handle);
}
kroStatus P12SummaryCount(int32_t handle, int32_t*) { return NoSummary(handle); }
kroStatus P12SummaryItem(int32_t handle, uint32_t, void**, int32_t*) { return NoSummary(handle); }
kroStatus P12SummaryItemValue(int32_t handle, uint32_t, void**, int32_t*) {
  return NoSummary(handle);
}
kroStatus P12SummaryItemPair(int32_t handle, uint32_t, ByteString**, int32_t*) {
  return NoSummary(handle);
}
kroStatus P12SummaryItemPair2(int32_t handle, uint32_t, ByteString**, int32_t*) {
  return NoSummary(handle);
}

kroStatus P12GetKeys(int32_t handle, ByteStringList** keys, int32_t* count) {
  return Guarded([&] {
    const CkroDecRespP12* p12 = LookupP12(handle);
    if (p12 == nullptr) return KRO_E_INVALID_ARG;
    // The handle is checked before the outputs. NULL outputs and an absence of keys are left to
    // P12ExportKeys, which answers KRO_E_NO_VALUE.
    return p12->P12ExportKeys(keys, count);
  });
}

kroStatus P12GetUnpairedCerts(int32_t handle, ByteString** certs, int32_t* count) {
  return Guarded([&] {
    const CkroDecRespP12* p12 = LookupP12(handle);
    if (p12 == nullptr) return KRO_E_INVALID_ARG;
    return p12->P12ExportUnpairedCerts(certs, count);
  });
}

template <typename Expected, typename Actual>
constexpr bool SameType(Actual) {
  // Actual is deduced from the function's address, so each assertion below stops the build if an
  // export's signature drifts from the typedef the host calls it through.
  return std::is_same_v<Expected, Actual>;
}
static_assert(SameType<p12::P12LoadFn>(&P12Load));
static_assert(SameType<p12::P12DecodeFn>(&P12Decode));
static_assert(SameType<p12::P12HandleFn>(&P12Release));
static_assert(SameType<p12::P12BytesFn>(&P12GetText));
static_assert(SameType<p12::P12NotSupportedFn>(&P12NotSupported));
static_assert(SameType<p12::P12BytesFn>(&P12SummaryGetA));
static_assert(SameType<p12::P12HandleFn>(&P12SummaryPresent));
static_assert(SameType<p12::P12BytesFn>(&P12SummaryGetB));
static_assert(SameType<p12::P12ListFn>(&P12SummaryGetTriple));
static_assert(SameType<p12::P12CountFn>(&P12SummaryCount));
static_assert(SameType<p12::P12ItemFn>(&P12SummaryItem));
static_assert(SameType<p12::P12ItemFn>(&P12SummaryItemValue));
static_assert(SameType<p12::P12ItemListFn>(&P12SummaryItemPair));
static_assert(SameType<p12::P12ItemListFn>(&P12SummaryItemPair2));
static_assert(SameType<p12::P12GetKeysFn>(&P12GetKeys));
static_assert(SameType<p12::P12ListFn>(&P12GetUnpairedCerts));

struct P12Module {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kPkcs12Contract;
  // Slots 3 to 20 are set once each, in slot order. Slots 7/8 and 10/11 share one function,
  // matching the slot list in p12_slots.h.
  static void WriteSlots(const Krnl::FacetTableWriter& table) {
    table.Set(p12::kSlotLoad, &P12Load);
    table.Set(p12::kSlotDecode, &P12Decode);
    table.Set(p12::kSlotRelease, &P12Release);
    table.Set(p12::kSlotGetText, &P12GetText);
    table.Set(p12::kSlotNotSupported7, &P12NotSupported);
    table.Set(p12::kSlotNotSupported8, &P12NotSupported);
    table.Set(p12::kSlotSummaryGetA, &P12SummaryGetA);
    table.Set(p12::kSlotSummaryPresent10, &P12SummaryPresent);
    table.Set(p12::kSlotSummaryPresent11, &P12SummaryPresent);
    table.Set(p12::kSlotSummaryGetB, &P12SummaryGetB);
    table.Set(p12::kSlotSummaryGetTriple, &P12SummaryGetTriple);
    table.Set(p12::kSlotSummaryCount, &P12SummaryCount);
    table.Set(p12::kSlotSummaryItem, &P12SummaryItem);
    table.Set(p12::kSlotSummaryItemValue, &P12SummaryItemValue);
    table.Set(p12::kSlotSummaryItemPair, &P12SummaryItemPair);
    table.Set(p12::kSlotSummaryItemPair2, &P12SummaryItemPair2);
    table.Set(p12::kSlotGetKeys, &P12GetKeys);
    table.Set(p12::kSlotGetUnpairedCerts, &P12GetUnpairedCerts);
  }
};

}  // namespace

// The DecP12_ exports are generated from P12Module's contract and WriteSlots.
KRO_DECODER_EXPORTS(DecP12_, P12Module)
