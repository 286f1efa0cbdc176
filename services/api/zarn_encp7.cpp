// Kind 6: the PKCS#7 encoder family over "kroEncP7.ols". The statuses of
// the module's Open functions are not passed on: the host learns of a failed
// Open from its next call.
#include "services/api/family.h"
#include "services/api/zarn_api.h"

using namespace kroServices;
using Krnl::CkroEncP7EnvelDataModule;
using Facet = App::CkroAbstFacet_EncP7EnvelData;

namespace {

// Shared by the three EncP7 opens. Each makes a CkroEncP7EnvelDataModule clone and runs its own
// opening step on the facet before the handle is issued.
template <typename Step>
kroStatus OpenWith(const char* provider, ZarnHandle* out, Step step) {
  if (provider == nullptr || out == nullptr) return KRO_E_INVALID_ARG;
  auto clone = NewClone<CkroEncP7EnvelDataModule>(provider);
  // No clone, or a clone without a facet, gives KRO_E_INVALID_ARG and no handle.
  if (!clone || !clone->facet) return KRO_E_INVALID_ARG;
  // The step runs first, so when registration then fails, the clone is freed after its Open has
  // already run.
  step(*clone->facet);
  return IssueHandle(std::move(clone), out);
}

// Any live EncP7 handle passes, whichever Open made it, since all of them share the module class.
template <typename Op>
kroStatus OnP7(ZarnHandle h, Op op) {
  return OnFacet<CkroEncP7EnvelDataModule>(h, op);
}

}  // namespace

extern "C" {

kroStatus ZARN_EncP7_GetProviders(char*** outArray, int32_t* outCount) {
  return GetProvidersOf(Krnl::kEncP7, outArray, outCount);
}
kroStatus ZARN_EncP7_GetFormats(const char* provider, char*** outArray, int32_t* outCount) {
  return GetFormatsOf(Krnl::kEncP7, provider, outArray, outCount);
}

kroStatus ZARN_EncP7Utils_Open(const char* provider, const char*, ZarnWord a, ZarnWord b,
                               ZarnHandle* out) {
  // Only the two words reach the facet's UtilsOpen.
  return OpenWith(provider, out, [&](Facet& f) { f.UtilsOpen(a, b); });
}
kroStatus ZARN_EncP7Utils_Attach(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c, ZarnWord d) {
  return OnP7(h, [&](Facet& f) { return f.UtilsAttach(a, b, c, d); });
}
kroStatus ZARN_EncP7Utils_Detach(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c, ZarnWord d) {
  return OnP7(h, [&](Facet& f) { return f.UtilsDetach(a, b, c, d); });
}
kroStatus ZARN_EncP7Utils_EmbedRevocValues(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                           ZarnWord d) {
  return OnP7(h, [&](Facet& f) { return f.UtilsEmbedRevocValues(a, b, c, d); });
}
kroStatus ZARN_EncP7Utils_Close(ZarnHandle h) {
  return CloseHandle<CkroEncP7EnvelDataModule>(h, [](Facet& f) { f.UtilsClose(); });
}

kroStatus ZARN_EncP7EnvelData_Open(const char* provider, const char*, ZarnHandle* out) {
  return OpenWith(provider, out, [](Facet& f) { f.EnvelDataOpen(); });
}
kroStatus ZARN_EncP7EnvelData_AddKeyTransRecipientInfo(ZarnHandle h, ZarnWord w0, ZarnWord w1,
                                                       ZarnWord w2, ZarnWord w3, ZarnWord w4,
                                                       ZarnWord w5, ZarnWord w6, ZarnWord w7) {
  // The eight words go to the facet as one array, with w0 at index 0.
  const ZarnWord w[8] = {w0, w1, w2, w3, w4, w5, w6, w7};
  return OnP7(h, [&](Facet& f) { return f.AddKeyTransRecipientInfo(w); });
}
kroStatus ZARN_EncP7EnvelData_AddEncryptedContentInfo(ZarnHandle h, ZarnWord w0, ZarnWord w1,
                                                      ZarnWord w2, ZarnWord w3, ZarnWord w4,
                                                      ZarnWord w5, ZarnWord w6, ZarnWord w7) {
  const ZarnWord w[8] = {w0, w1, w2, w3, w4, w5, w6, w7};
  return OnP7(h, [&](Facet& f) { return f.AddEncryptedContentInfo(w); });
}
kroStatus ZARN_EncP7EnvelData_Encode(ZarnHandle h, ZarnWord a, ZarnWord b) {
  return OnP7(h, [&](Facet& f) { return f.EnvelDataEncode(a, b); });
}

// One export for two families: the PKCS#7 envelope and the signature
// embedder close at the same place of their facets.
kroStatus ZARN_EncP7EnvelData_Close(ZarnHandle h) {
  // The envelope kind is tried first. For a handle of neither kind, the embedder path's own lookup
  // returns KRO_E_INVALID_ARG.
  if (Live<CkroEncP7EnvelDataModule>(h) != nullptr) {
    return CloseHandle<CkroEncP7EnvelDataModule>(h, [](Facet& f) { f.EnvelDataClose(); });
  }
  return CloseHandle<Krnl::CkroSigEmbedderModule>(
      h, [](App::CkroAbstFacet_SigEmbedder& f) { f.Close(); });
}

kroStatus ZARN_EncP7SignedData_Open(const char* provider, const char*, ZarnHandle* out) {
  return OpenWith(provider, out, [](Facet& f) { f.SignedDataOpen(); });
}
kroStatus ZARN_EncP7SignedData_AddSignerInfo(ZarnHandle h, ZarnWord w0, ZarnWord w1, ZarnWord w2,
                                             ZarnWord w3, ZarnWord w4, ZarnWord w5, ZarnWord w6,
                                             ZarnWord w7, ZarnWord w8, ZarnWord w9) {
  // Ten words here, in argument order.
  const ZarnWord w[10] = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9};
  return OnP7(h, [&](Facet& f) { return f.AddSignerInfo(w); });
}
kroStatus ZARN_EncP7SignedData_AddSignerCertificate(ZarnHandle h, ZarnWord a, ZarnWord b) {
  return OnP7(h, [&](Facet& f) { return f.AddSignerCertificate(a, b); });
}
kroStatus ZARN_EncP7SignedData_Encode(ZarnHandle h, ZarnWord a, ZarnWord b) {
  return OnP7(h, [&](Facet& f) { return f.SignedDataEncode(a, b); });
}
kroStatus ZARN_EncP7SignedData_Close(ZarnHandle h) {
  // Same module class as the envelope, so this accepts any live EncP7 handle and runs
  // SignedDataClose on it.
  return CloseHandle<CkroEncP7EnvelDataModule>(h, [](Facet& f) { f.SignedDataClose(); });
}

// Forwards to ZARN_EncP7EnvelData_Close, whose second branch closes embedder handles; a live
// envelope handle passed here is closed as an envelope.
kroStatus ZARN_SigEmbPDF_Close(ZarnHandle h) { return ZARN_EncP7EnvelData_Close(h); }

}  // extern "C"
