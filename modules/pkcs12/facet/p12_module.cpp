// kroKeyBagReader: the four exports of the decoder contract and the 21-slot
// FacetTable that DecP12_InitFacet writes at FacetBlock word 429.
//
// No facet lock: registry changes, parses and the structure check hold the
// registry lock; the decryption runs without it, so one slow key derivation
// does not hold up other handles. The reading slots look the schema up and
// copy under the registry lock.
#include <string>

#include "kernel/contract/decoder_host.h"
#include "kernel/contract/slot_frame.h"
#include "kernel/core/text_stream.h"
#include "kernel/export/export_buffers.h"
#include "kernel/registry/handle_registry.h"
#include "modules/pkcs12/ckro_dec_resp_p12.h"
#include "modules/pkcs12/facet/p12_slots.h"
#include "modules/pkcs12/pbe_decrypt.h"

namespace {

using Krnl::CkroDecRespP12;
using Krnl::HandleRegistry;

struct P12Module;
using Host = Krnl::DecoderHost<P12Module>;

const Krnl::SlotFrame<CkroDecRespP12>& Frame() {
  static const Krnl::SlotFrame<CkroDecRespP12> frame{
      HandleRegistry::Mutex(), {KRO_E_INVALID_ARG, KRO_E_INVALID_ARG, KRO_E_NO_VALUE}};
  return frame;
}

// Slots 9-18: this module keeps no summary data.
kroStatus NoSummary(int32_t handle) {
  return Frame().With(handle, [](const CkroDecRespP12&) { return KRO_E_NO_VALUE; });
}

}  // namespace

kroStatus P12Load(const void* data, int32_t length, int32_t* handle) {
  if (handle == nullptr || length < 0 || (data == nullptr && length > 0)) {
    return KRO_E_INVALID_ARG;
  }
  return Krnl::GuardSlot([&] {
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
  std::string secret;
  const kroStatus status = Krnl::GuardSlot([&] {
    HandleRegistry& registry = HandleRegistry::Instance();
    const auto h = static_cast<HandleRegistry::Handle>(handle);
    auto* p12 = new CkroDecRespP12(Host::HostFacetBlock(), registry);
    const auto schema = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(p12);
    const unsigned noLimit = 0;
    if (!registry.Parse(h, &noLimit, &noLimit)) return KRO_E_DECODE;
    if (!registry.Build(h, schema)) return KRO_E_DECODE;
    // The password as the host gives it: no conversion, no terminator added.
    if (passwordLength > 0) secret.assign(password, static_cast<size_t>(passwordLength));
    if (!p12->DecryptKeyBags(secret) || !p12->DecryptCertBags(secret)) return KRO_E_DECRYPT;
    return KRO_OK;
  });
  p12::WipeString(secret);
  return status;
}

kroStatus P12Release(int32_t handle) {
  HandleRegistry::Instance().Remove(static_cast<HandleRegistry::Handle>(handle));
  return KRO_OK;
}

kroStatus P12GetText(int32_t handle, void** text, int32_t* length) {
  return Frame().With(handle, [&](CkroDecRespP12& p12) {
    Krnl::TextStream out;
    p12.WriteXml(out, nullptr);
    return Krnl::ExportString(out.str(), text, length);
  });
}

kroStatus P12NotSupported() { return KRO_E_NOT_SUPPORTED; }

kroStatus P12SummaryGetA(int32_t handle, void**, int32_t*) { return NoSummary(handle); }
kroStatus P12SummaryPresent(int32_t handle) { return NoSummary(handle); }
kroStatus P12SummaryGetB(int32_t handle, void**, int32_t*) { return NoSummary(handle); }
kroStatus P12SummaryGetTriple(int32_t handle, ByteString**, int32_t*) {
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
  return Frame().With(handle, [&](const CkroDecRespP12& p12) {
    return p12.P12ExportKeys(keys, count);
  });
}

kroStatus P12GetUnpairedCerts(int32_t handle, ByteString** certs, int32_t* count) {
  return Frame().With(handle, [&](const CkroDecRespP12& p12) {
    return p12.P12ExportUnpairedCerts(certs, count);
  });
}

KRO_P12_SLOTS(KRO_SLOT_TYPE_CHECK)

namespace {

struct P12Module {
  static constexpr const Krnl::DecoderContract& kContract = p12::P12Slots::kContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) { p12::P12Slots::Write(table); }
};

}  // namespace

KRO_DECODER_EXPORTS(DecP12_, P12Module)
