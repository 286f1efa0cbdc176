// kroX509Reader: the four exports of the decoder contract and the 57-slot
// FacetTable they write at FacetBlock word 147.
#include <type_traits>

#include "kernel/contract/decoder_host.h"
#include "modules/x509/module/cert_facet.h"
#include "modules/x509/module/cert_facet_slots.h"

namespace {

// Every slot function has the type the host calls it through.
template <typename Expected, typename Actual>
constexpr bool SameType(Actual) {
  return std::is_same_v<Expected, Actual>;
}
static_assert(SameType<x509::CertOpenFn>(&CertOpen));
static_assert(SameType<x509::CertHandleFn>(&CertDecode));
static_assert(SameType<x509::CertHandleFn>(&CertClose));
static_assert(SameType<x509::CertBytesFn>(&CertGetDer));
static_assert(SameType<x509::CertIdFn>(&CertGetId));
static_assert(SameType<x509::CertNameListFn>(&CertGetSubjectAltName));
static_assert(SameType<x509::CertTextFn>(&CertGetXml));
static_assert(SameType<x509::CertTextFn>(&CertGetKeyUsage));
static_assert(SameType<x509::CertSignatureFn>(&CertGetSignature));
static_assert(SameType<x509::CertPublicKeyFn>(&CertGetPublicKey));
static_assert(SameType<x509::CertBasicConstraintsFn>(&CertGetBasicConstraints));
static_assert(SameType<x509::CertUrlsFn>(&CertGetCrlUrls));
static_assert(SameType<x509::CertExtKeyUsageFn>(&CertGetExtKeyUsage));
static_assert(SameType<x509::CertNotSupportedFn>(&FacetNotSupported));
static_assert(SameType<x509::CertExtensionFn>(&CertGetExtension));
static_assert(SameType<x509::CertStringFn>(&CertGetXmlStr));
static_assert(SameType<x509::CertSignatureStrFn>(&CertGetSignatureStr));

struct CertModule {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kX509Contract;
  static void WriteSlots(const Krnl::FacetTableWriter& table) {
    x509::WriteCertSlots([&table](size_t slot, auto fn) { table.Set(slot, fn); });
  }
};

}  // namespace

KRO_DECODER_EXPORTS(DecCert_, CertModule)
