/*
 * Resolves the seventeen EncP7 entry points by name from the host-loaded library and forwards each
 * call, passing along the facet's context word. The three opens hand the module the address of
 * context_, so the module writes the word there. Every later call passes whatever the latest open
 * of any kind stored. Calls share a few helpers grouped by signature, and each returns
 * KRO_E_UNAVAILABLE when its own entry point did not resolve.
 */
#include "services/facets/encp7_facet.h"

#include "services/facets/library_calls.h"

namespace App {
namespace {
using TextFn = kroStatus (*)(char**, int32_t*);
using Words4Fn = kroStatus (*)(Word, Word, Word, Word, Word);
using Words2Fn = kroStatus (*)(Word, Word, Word);
using ContextFn = kroStatus (*)(Word);
using OpenFn = kroStatus (*)(Word*);
using UtilsOpenFn = kroStatus (*)(Word, Word, Word*);
using Words8Fn = kroStatus (*)(Word, Word, Word, Word, Word, Word, Word, Word, Word);
using Words10Fn = kroStatus (*)(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word);
}  // namespace

// Same order as Entry, since At indexes the slots by Entry value.
const char* const CkroAppFacet_EncP7EnvelData::kNames[kEntryCount] = {
    "EncP7_GetProvider",
    "EncP7_GetFormat",
    "EncP7Utils_Open",
    "EncP7Utils_Attach",
    "EncP7Utils_Detach",
    "EncP7Utils_EmbedRevocValues",
    "EncP7Utils_Close",
    "EncP7EnvelData_Open",
    "EncP7EnvelData_Close",
    "EncP7EnvelData_AddKeyTransRecipientInfo",
    "EncP7EnvelData_AddEncryptedContentInfo",
    "EncP7EnvelData_Encode",
    "EncP7SignedData_Open",
    "EncP7SignedData_Close",
    "EncP7SignedData_AddSignerInfo",
    "EncP7SignedData_AddSignerCertificate",
    "EncP7SignedData_Encode",
};

// Resolved slots are kept even when others miss; available_ is true only when all seventeen
// resolved.
CkroAppFacet_EncP7EnvelData::CkroAppFacet_EncP7EnvelData(void* library) {
  if (library != nullptr) {
    available_ = kroServices::BindEntryPoints(library, kNames, entries_, kEntryCount);
  }
}

// Copies the slots and the flag through the private default constructor, so nothing is resolved
// again, and context_ starts at 0 in the copy. The caller owns the returned object.
CkroAppFacet_EncP7EnvelData* CkroAppFacet_EncP7EnvelData::Clone() const {
  auto* copy = new CkroAppFacet_EncP7EnvelData();
  for (int i = 0; i < kEntryCount; ++i) copy->entries_[i] = entries_[i];
  copy->available_ = available_;
  return copy;
}

kroStatus CkroAppFacet_EncP7EnvelData::GetProvider(char** text, int32_t* length) {
  const auto fn = At<TextFn>(kGetProvider);
  return fn != nullptr ? fn(text, length) : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_EncP7EnvelData::GetFormat(char** text, int32_t* length) {
  const auto fn = At<TextFn>(kGetFormat);
  return fn != nullptr ? fn(text, length) : KRO_E_UNAVAILABLE;
}

// Shared by the entries that take four words after the context; e must name an entry of that
// signature.
kroStatus CkroAppFacet_EncP7EnvelData::Words4(Entry e, Word a, Word b, Word c, Word d) {
  const auto fn = At<Words4Fn>(e);
  return fn != nullptr ? fn(context_, a, b, c, d) : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_EncP7EnvelData::Words2(Entry e, Word a, Word b) {
  const auto fn = At<Words2Fn>(e);
  return fn != nullptr ? fn(context_, a, b) : KRO_E_UNAVAILABLE;
}

// Also serves the two closes. None of these helpers resets context_, which keeps its last value
// after a close.
kroStatus CkroAppFacet_EncP7EnvelData::ContextOnly(Entry e) {
  const auto fn = At<ContextFn>(e);
  return fn != nullptr ? fn(context_) : KRO_E_UNAVAILABLE;
}

// Passes the address of context_, so the module's open writes the new word straight into it.
kroStatus CkroAppFacet_EncP7EnvelData::OpenInto(Entry e) {
  const auto fn = At<OpenFn>(e);
  return fn != nullptr ? fn(&context_) : KRO_E_UNAVAILABLE;
}

// Here the two words come first and the out pointer comes last.
kroStatus CkroAppFacet_EncP7EnvelData::UtilsOpen(Word a, Word b) {
  const auto fn = At<UtilsOpenFn>(kUtilsOpen);
  return fn != nullptr ? fn(a, b, &context_) : KRO_E_UNAVAILABLE;
}
kroStatus CkroAppFacet_EncP7EnvelData::UtilsAttach(Word a, Word b, Word c, Word d) {
  return Words4(kUtilsAttach, a, b, c, d);
}
kroStatus CkroAppFacet_EncP7EnvelData::UtilsDetach(Word a, Word b, Word c, Word d) {
  return Words4(kUtilsDetach, a, b, c, d);
}
kroStatus CkroAppFacet_EncP7EnvelData::UtilsEmbedRevocValues(Word a, Word b, Word c, Word d) {
  return Words4(kUtilsEmbedRevocValues, a, b, c, d);
}
kroStatus CkroAppFacet_EncP7EnvelData::UtilsClose() { return ContextOnly(kUtilsClose); }
kroStatus CkroAppFacet_EncP7EnvelData::EnvelDataOpen() { return OpenInto(kEnvelDataOpen); }
kroStatus CkroAppFacet_EncP7EnvelData::EnvelDataClose() { return ContextOnly(kEnvelDataClose); }

// w[0] to w[7] follow the context in order.
kroStatus CkroAppFacet_EncP7EnvelData::AddKeyTransRecipientInfo(const Word (&w)[8]) {
  const auto fn = At<Words8Fn>(kAddKeyTransRecipientInfo);
  return fn != nullptr ? fn(context_, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7])
                       : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_EncP7EnvelData::AddEncryptedContentInfo(const Word (&w)[8]) {
  const auto fn = At<Words8Fn>(kAddEncryptedContentInfo);
  return fn != nullptr ? fn(context_, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7])
                       : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_EncP7EnvelData::EnvelDataEncode(Word a, Word b) {
  return Words2(kEnvelDataEncode, a, b);
}
kroStatus CkroAppFacet_EncP7EnvelData::SignedDataOpen() { return OpenInto(kSignedDataOpen); }
kroStatus CkroAppFacet_EncP7EnvelData::SignedDataClose() { return ContextOnly(kSignedDataClose); }

// The ten words follow the context in order.
kroStatus CkroAppFacet_EncP7EnvelData::AddSignerInfo(const Word (&w)[10]) {
  const auto fn = At<Words10Fn>(kAddSignerInfo);
  return fn != nullptr
             ? fn(context_, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9])
             : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_EncP7EnvelData::AddSignerCertificate(Word a, Word b) {
  return Words2(kAddSignerCertificate, a, b);
}
kroStatus CkroAppFacet_EncP7EnvelData::SignedDataEncode(Word a, Word b) {
  return Words2(kSignedDataEncode, a, b);
}

}  // namespace App
