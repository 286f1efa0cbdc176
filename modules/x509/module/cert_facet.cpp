/*
 * Exposes the certificate decoder as C-callable slots keyed by an int32 handle. A caller opens
 * input to get a handle, then decodes it so the registry holds a CkroDecRespCert built over that
 * input, then queries it, then closes it. CertOpen, CertDecode and CertClose take the FacetLock
 * themselves. The query slots go through kFrame, which takes the FacetLock and resolves the handle
 * before calling a CkroDecRespCert member. Most queries come in two forms: a C form filling a
 * buffer and its length, and a twin filling a std::string. The hand-written query slots reset
 * their outputs before the lookup, so a failure leaves them empty.
 */
#include "modules/x509/module/cert_facet.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kernel/contract/slot_frame.h"
#include "kernel/export/export_buffers.h"
#include "kernel/registry/handle_registry.h"
#include "kernel/registry/kernel_input.h"
#include "modules/x509/model/x509_locks.h"
#include "modules/x509/module/facet_lock.h"
#include "modules/pkix/names/name_export.h"
#include "modules/x509/query/ckro_dec_resp_cert.h"

namespace x509 {

// The open, decode and close slots take this lock first, and the query slots take it through
// kFrame.
EventMutex FacetLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockFacet);

}  // namespace x509

namespace {

using Krnl::CkroDecRespCert;
using Krnl::ResetPair;

// The certificate module's frame: the FacetLock around every slot; an
// unknown or undecoded handle and an empty C value are KRO_E_INVALID_ARG, an
// empty std::string twin KRO_E_NO_VALUE.
constexpr Krnl::SlotFrame<CkroDecRespCert> kFrame{
    &x509::FacetLock, {KRO_E_INVALID_ARG, KRO_E_INVALID_ARG, KRO_E_NO_VALUE}};

// The body runs only once kFrame has resolved the handle to a decoded certificate, and the body's
// status becomes the slot's result.
template <typename Body>
kroStatus WithCert(int32_t handle, Body&& body) {
  return kFrame.With(handle, std::forward<Body>(body));
}

// Name lists: an empty list is KRO_OK with count 0.
using NameListExport = kroStatus (CkroDecRespCert::*)(TextTuple**, int32_t*) const;

// The pair is reset before the handle is looked up, so an unknown handle still leaves the list
// null and the count 0.
kroStatus NameListSlot(int32_t handle, TextTuple** list, int32_t* count, NameListExport get) {
  if (!ResetPair(list, count)) return KRO_E_INVALID_ARG;
  return WithCert(handle, [&](const CkroDecRespCert& cert) { return (cert.*get)(list, count); });
}

kroStatus UrlSlot(int32_t handle, ByteString** items, int32_t* count,
                  kroStatus (CkroDecRespCert::*get)(std::vector<std::string>&) const) {
  if (!ResetPair(items, count)) return KRO_E_INVALID_ARG;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    std::vector<std::string> urls;
    const kroStatus status = (cert.*get)(urls);
    if (status != KRO_OK) return status;
    // Unlike the name lists, an empty URL list is an error here and not KRO_OK with count 0. A
    // failing query status passes through unchanged.
    if (urls.empty()) return KRO_E_INVALID_ARG;
    return Krnl::ExportStringList(urls, items, count);
  });
}

}  // namespace

extern "C" {

// CertOpen (slot 3): the input loaded under a new handle. A null or empty
// input, or one above kMaxCertificateInput, is refused; input that does not
// load writes -1.
kroStatus CertOpen(const char* data, int32_t length, int32_t* handle) {
  // The handle is set to -1 before the other checks, so a refused length or a failed load still
  // leaves -1.
  if (handle == nullptr) return KRO_E_INVALID_ARG;
  *handle = -1;
  // Input is refused here before any lock is taken. A negative length falls under length <= 0.
  if (data == nullptr || length <= 0 || length > x509::kMaxCertificateInput) {
    return KRO_E_INVALID_ARG;
  }
  EventMutexGuard facet(&x509::FacetLock);
  return Krnl::GuardSlot([&] { return Krnl::OpenInput(data, length, handle); });
}

// CertDecode (slot 4): parse the handle's input (no limits) and build a new
// model on it, under the KernelLock.
kroStatus CertDecode(int32_t handle) {
  // The locks are taken in the order FacetLock, KernelLock, ModelLock. Taking ModelLock before
  // Build lets Build re-enter it.
  EventMutexGuard facet(&x509::FacetLock);
  return Krnl::GuardSlot([&]() -> kroStatus {
    EventMutexGuard kernel(&Krnl::KernelLock);
    // The model is built inside HandleRegistry::Build, which holds the
    // registry's mutex: the ModelLock is taken first, so Build re-enters it
    // (kernel/runtime/lock_order.h).
    EventMutexGuard model(&x509::ModelLock);
    Krnl::HandleRegistry& registry = Krnl::HandleRegistry::Instance();
    // A negative handle becomes a large key: -1 becomes 0xFFFFFFFF.
    const uint32_t key = static_cast<uint32_t>(handle);
    // When Parse fails, no schema is created and nothing is built.
    if (!registry.Parse(key, 0, 0)) return KRO_E_INVALID_ARG;
    Krnl::RefPtr<Krnl::CkroAbstrSchema> schema =
        Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(new CkroDecRespCert());
    return registry.Build(key, schema) ? KRO_OK : KRO_E_INVALID_ARG;
  });
}

// CertClose (slot 28): always KRO_OK.
kroStatus CertClose(int32_t handle) {
  EventMutexGuard facet(&x509::FacetLock);
  Krnl::CloseInput(handle);
  return KRO_OK;
}

// Always returns KRO_E_NOT_SUPPORTED. It takes no handle and no lock.
kroStatus FacetNotSupported() { return KRO_E_NOT_SUPPORTED; }

// Each Bytes slot names the CkroDecRespCert query whose result kFrame copies out to the caller's
// buffer and length.
kroStatus CertGetDer(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::CertificateView);
}
kroStatus CertGetWrapperOid(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::WrapperOidText);
}
kroStatus CertGetSerialDer(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::SerialDer);
}
kroStatus CertGetSerial(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::SerialContent);
}
kroStatus CertGetIssuerDer(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::IssuerView);
}
kroStatus CertGetCrlDpName(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::CrlDpName);
}
kroStatus CertGetValidityModel(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::ValidityModel);
}
kroStatus CertGetSubjectDer(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::SubjectView);
}
kroStatus CertGetTbsDer(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::TbsView);
}
kroStatus CertGetSpkiDer(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::SpkiDer);
}
kroStatus CertGetIssuerUid(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::IssuerUid);
}
kroStatus CertGetSubjectUid(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::SubjectUid);
}
kroStatus CertGetVersion(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::VersionContent);
}
kroStatus CertGetNotBefore(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::NotBeforeText);
}
kroStatus CertGetNotAfter(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::NotAfterText);
}
kroStatus CertGetSubjectKeyId(int32_t h, void** b, int32_t* n) {
  return kFrame.Bytes(h, b, n, &CkroDecRespCert::SubjectKeyId);
}

// Id is unsigned 32-bit and is cast to int32_t. Since C++20 the cast is modular, so 0x80000000 is
// reported as -2147483648.
kroStatus CertGetId(int32_t handle, int32_t* id) {
  if (id == nullptr) return KRO_E_INVALID_ARG;
  *id = 0;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    *id = static_cast<int32_t>(cert.Id());
    return KRO_OK;
  });
}

// Each name list goes through NameListSlot, so an empty list returns KRO_OK with a count of 0.
kroStatus CertGetIssuerAttrs(int32_t h, TextTuple** l, int32_t* c) {
  return NameListSlot(h, l, c, &CkroDecRespCert::ExportIssuerAttrs);
}
kroStatus CertGetSubjectAttrs(int32_t h, TextTuple** l, int32_t* c) {
  return NameListSlot(h, l, c, &CkroDecRespCert::ExportSubjectAttrs);
}
kroStatus CertGetSubjectAltName(int32_t h, TextTuple** l, int32_t* c) {
  return NameListSlot(h, l, c, &CkroDecRespCert::ExportSubjectAltName);
}

// The XML text goes out through the frame's Text form, which takes a char buffer and its length.
kroStatus CertGetXml(int32_t handle, char** text, int32_t* length) {
  return kFrame.Text(handle, text, length, &CkroDecRespCert::Xml);
}

// CertGetSignature (slot 19): the algorithm OID text, an always empty spare
// value, and the signature BIT STRING's content; the result is the status of
// the signature's copy. A certificate without an algorithm OID leaves its
// outputs empty; an OID or signature that cannot be copied for want of memory
// is KRO_E_NO_MEMORY with nothing handed out, never a signature without its
// algorithm.
kroStatus CertGetSignature(int32_t handle, void** oid, int32_t* oidLength, void** signature,
                           int32_t* signatureLength, void** spare, int32_t* spareLength) {
  // All three pairs are reset before any result is checked, so a null pointer in one pair still
  // leaves the other pairs cleared.
  const bool oidOk = ResetPair(oid, oidLength);
  const bool signatureOk = ResetPair(signature, signatureLength);
  const bool spareOk = ResetPair(spare, spareLength);
  if (!oidOk || !signatureOk || !spareOk) return KRO_E_INVALID_ARG;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    const std::string algorithm = cert.SignatureOidText();
    // With no OID text nothing is copied, and oid stays null with a length of 0.
    if (!algorithm.empty()) {
      const kroStatus copied = Krnl::ExportString(algorithm, oid, oidLength);
      // A failed OID copy returns before the signature is touched, so the signature outputs stay
      // reset.
      if (copied != KRO_OK) return copied;
    }
    const kroStatus status =
        Krnl::ExportByteView(cert.SignatureView(), signature, signatureLength);
    // Only KRO_E_NO_MEMORY frees and resets the OID already handed out; std::free on a null oid
    // does nothing. Other failing statuses leave the OID in place.
    if (status == KRO_E_NO_MEMORY) {
      std::free(*oid);
      ResetPair(oid, oidLength);
    }
    return status;
  });
}

kroStatus CertGetKeyUsage(int32_t handle, char** text, int32_t* length) {
  if (!ResetPair(text, length)) return KRO_E_INVALID_ARG;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    std::string bits;
    const kroStatus status = cert.KeyUsageBits(bits);
    // An error from KeyUsageBits is passed through before any text is exported.
    if (status != KRO_OK) return status;
    return Krnl::ExportTextOrStatus(bits, text, length, KRO_E_INVALID_ARG);
  });
}

kroStatus CertGetPublicKey(int32_t handle, ByteStringList* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  // The list is cleared before the lookup, so a failure leaves count 0 and items null.
  out->count = 0;
  out->items = nullptr;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    std::vector<std::string> items;
    const kroStatus status = cert.PublicKeyItems(items);
    if (status != KRO_OK) return status;
    return Krnl::ExportStringListPair(items, out);
  });
}

kroStatus CertGetBasicConstraints(int32_t handle, int32_t* isCA, int32_t* selfIssued) {
  // Each non-null output is zeroed before the null check, so a call with one null pointer is
  // refused with the other output already cleared.
  if (isCA != nullptr) *isCA = 0;
  if (selfIssued != nullptr) *selfIssued = 0;
  if (isCA == nullptr || selfIssued == nullptr) return KRO_E_INVALID_ARG;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    // BasicConstraints has no result to check, so once the handle resolves this slot returns
    // KRO_OK.
    cert.BasicConstraints(isCA, selfIssued);
    return KRO_OK;
  });
}

// The CRL and OCSP URL lists share UrlSlot, so an empty list is KRO_E_INVALID_ARG for both.
kroStatus CertGetCrlUrls(int32_t h, ByteString** items, int32_t* count) {
  return UrlSlot(h, items, count, &CkroDecRespCert::CrlUrls);
}
kroStatus CertGetOcspUrls(int32_t h, ByteString** items, int32_t* count) {
  return UrlSlot(h, items, count, &CkroDecRespCert::OcspUrls);
}

kroStatus CertGetExtKeyUsage(int32_t handle, int32_t* critical, TextTuple** list, int32_t* count) {
  // The critical flag is zeroed and the list pair reset before validation, so a refused call
  // leaves all of them cleared.
  if (critical != nullptr) *critical = 0;
  const bool listOk = ResetPair(list, count);
  if (critical == nullptr || !listOk) return KRO_E_INVALID_ARG;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    std::vector<std::string> purposes;
    // ExtKeyUsage writes the critical flag directly into the caller's variable.
    const kroStatus status = cert.ExtKeyUsage(*critical, purposes);
    if (status != KRO_OK) return status;
    return x509::ExportTextList(purposes, list, count);
  });
}

// CertGetExtension (slot 37): the DER of one extension's value, as a list of
// one byte string. A null OID is refused.
kroStatus CertGetExtension(int32_t handle, const char* oid, ByteString** items, int32_t* count) {
  const bool itemsOk = ResetPair(items, count);
  if (oid == nullptr || !itemsOk) return KRO_E_INVALID_ARG;
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    std::string value;
    int32_t critical = 0;
    // A missing extension and a present extension with an empty value both give KRO_E_NO_VALUE.
    // The critical flag is read into a local and dropped.
    if (!cert.GetExtensionValue(value, critical, oid) || value.empty()) return KRO_E_NO_VALUE;
    // A single value is still handed out as a list, with a count of 1.
    return Krnl::ExportStringList({value}, items, count);
  });
}

// The std::string twins run the same queries as the C slots above. An empty result is
// KRO_E_NO_VALUE rather than KRO_E_INVALID_ARG.
kroStatus CertGetDerStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::CertificateView);
}
kroStatus CertGetWrapperOidStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::WrapperOidText);
}
kroStatus CertGetSerialDerStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::SerialDer);
}
kroStatus CertGetSerialStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::SerialContent);
}
kroStatus CertGetIssuerDerStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::IssuerView);
}
kroStatus CertGetCrlDpNameStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::CrlDpName);
}
kroStatus CertGetSubjectDerStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::SubjectView);
}
kroStatus CertGetValidityModelStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::ValidityModel);
}
kroStatus CertGetTbsDerStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::TbsView);
}
kroStatus CertGetSpkiDerStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::SpkiDer);
}
kroStatus CertGetIssuerUidStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::IssuerUid);
}
kroStatus CertGetSubjectUidStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::SubjectUid);
}
kroStatus CertGetVersionStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::VersionContent);
}
kroStatus CertGetNotBeforeStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::NotBeforeText);
}
kroStatus CertGetNotAfterStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::NotAfterText);
}
kroStatus CertGetSubjectKeyIdStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::SubjectKeyId);
}
kroStatus CertGetXmlStr(int32_t h, std::string* o) {
  return kFrame.Twin(h, o, &CkroDecRespCert::Xml);
}

// CertGetSignatureStr (slot 47): the OID output is always assigned; the
// result follows the signature output.
kroStatus CertGetSignatureStr(int32_t handle, std::string* oid, std::string* signature,
                              std::string* spare) {
  if (oid == nullptr || signature == nullptr || spare == nullptr) return KRO_E_INVALID_ARG;
  // All three outputs are cleared before the lookup. The spare output is never written again, so
  // it always stays empty.
  oid->clear();
  signature->clear();
  spare->clear();
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    // Made first and handed over together: a copy that fails for want of
    // memory leaves the outputs empty.
    std::string oidText = cert.SignatureOidText();
    std::string signatureBytes;
    Krnl::AssignView(signatureBytes, cert.SignatureView());
    // Swapping does not allocate, so once the locals exist both outputs are handed over with no
    // further chance of failure.
    oid->swap(oidText);
    signature->swap(signatureBytes);
    // Only the signature decides the status. An OID with an empty signature gives KRO_E_NO_VALUE
    // with the OID still assigned.
    return signature->empty() ? KRO_E_NO_VALUE : KRO_OK;
  });
}

// CertGetKeyUsageStr (slot 48): the nine characters of slot 20. An absent
// extension is KRO_E_NO_VALUE here, a value of one byte or less KRO_E_DECODE.
kroStatus CertGetKeyUsageStr(int32_t handle, std::string* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->clear();
  return WithCert(handle, [&](const CkroDecRespCert& cert) {
    const kroStatus status = cert.KeyUsageBits(*out);
    // KeyUsageBits reports an absent extension as KRO_E_INVALID_ARG. This twin maps it to
    // KRO_E_NO_VALUE, while slot 20 passes it through.
    if (status == KRO_E_INVALID_ARG) return KRO_E_NO_VALUE;
    // Any other failure, such as KRO_E_DECODE for a one-byte value, clears partly written bits so
    // the output is empty on every error.
    if (status != KRO_OK) out->clear();
    return status;
  });
}

}  // extern "C"
