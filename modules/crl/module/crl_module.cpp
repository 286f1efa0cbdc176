// kroRevListReader: the four exports of the decoder contract and the 32-slot
// FacetTable they write at FacetBlock word 286.
#include <type_traits>

#include "kernel/contract/decoder_host.h"
#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/crl_facet_slots.h"

namespace {

// Every slot function has the type the host calls it through.
template <typename Expected, typename Actual>
constexpr bool SameType(Actual) {
  return std::is_same_v<Expected, Actual>;
}
static_assert(SameType<crl::CrlCreateFn>(&CrlCreate));
static_assert(SameType<crl::CrlHandleFn>(&CrlDecode));
static_assert(SameType<crl::CrlHandleFn>(&CrlDecodeLarge));
static_assert(SameType<crl::CrlBytesFn>(&CrlGetEncoded));
static_assert(SameType<crl::CrlStringFn>(&CrlGetEncodedStr));
static_assert(SameType<crl::CrlBytesFn>(&CrlGetIssuerDer));
static_assert(SameType<crl::CrlStringFn>(&CrlGetIssuerDerStr));
static_assert(SameType<crl::CrlNameListFn>(&CrlGetIssuerList));
static_assert(SameType<crl::CrlStringFn>(&CrlGetNumber));
static_assert(SameType<crl::CrlXmlWindowFn>(&CrlGetXmlWindow));
static_assert(SameType<crl::CrlXmlWindowStrFn>(&CrlGetXmlWindowStr));
static_assert(SameType<crl::CrlXmlSerialFn>(&CrlGetXmlForSerial));
static_assert(SameType<crl::CrlXmlSerialStrFn>(&CrlGetXmlForSerialStr));
static_assert(SameType<crl::CrlCheckSerialFn>(&CrlCheckSerial));
static_assert(SameType<crl::CrlNumberInfoFn>(&CrlGetNumberInfo));
static_assert(SameType<crl::CrlBytesFn>(&CrlGetTbsDer));
static_assert(SameType<crl::CrlStringFn>(&CrlGetTbsDerStr));
static_assert(SameType<crl::CrlSignatureFn>(&CrlGetSignature));
static_assert(SameType<crl::CrlSignatureStrFn>(&CrlGetSignatureStr));
static_assert(SameType<crl::CrlBytesFn>(&CrlGetThisUpdate));
static_assert(SameType<crl::CrlStringFn>(&CrlGetThisUpdateStr));
static_assert(SameType<crl::CrlStringFn>(&CrlGetThisUpdateDer));
static_assert(SameType<crl::CrlBytesFn>(&CrlGetNextUpdate));
static_assert(SameType<crl::CrlStringFn>(&CrlGetNextUpdateStr));
static_assert(SameType<crl::CrlBytesFn>(&CrlGetAuthorityKeyId));
static_assert(SameType<crl::CrlIdentityFn>(&CrlGetIdentity));
static_assert(SameType<crl::CrlStringFn>(&CrlGetAuthorityKeyIdStr));
static_assert(SameType<crl::CrlExtensionFn>(&CrlGetExtension));
static_assert(SameType<crl::CrlHandleFn>(&CrlRelease));

struct CrlModule {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kCrlContract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) {
    crl::WriteCrlSlots([&table](size_t slot, auto fn) { table.Set(slot, fn); });
  }
};

}  // namespace

KRO_DECODER_EXPORTS(DecCRL_, CrlModule)
