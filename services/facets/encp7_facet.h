// Kind 6: the outside PKCS#7 encoder "kroEncP7.ols". The facet keeps the
// module's context word; every PKCS#7 handle shares it, and each Open of the
// module writes it again.
#pragma once

#include <cstdint>

#include "services/facets/facet_base.h"

namespace App {

using Word = intptr_t;

// Declares the PKCS#7 operations as pure virtuals. Every argument is a pointer-sized word, and the
// array overloads fix their word counts at compile time.
class CkroAbstFacet_EncP7EnvelData : public CkroFacetBase {
 public:
  virtual kroStatus UtilsOpen(Word a, Word b) = 0;
  virtual kroStatus UtilsAttach(Word a, Word b, Word c, Word d) = 0;
  virtual kroStatus UtilsDetach(Word a, Word b, Word c, Word d) = 0;
  virtual kroStatus UtilsEmbedRevocValues(Word a, Word b, Word c, Word d) = 0;
  virtual kroStatus UtilsClose() = 0;
  virtual kroStatus EnvelDataOpen() = 0;
  virtual kroStatus EnvelDataClose() = 0;
  // Taking a reference to Word[8] means a caller must supply exactly eight words.
  virtual kroStatus AddKeyTransRecipientInfo(const Word (&w)[8]) = 0;
  virtual kroStatus AddEncryptedContentInfo(const Word (&w)[8]) = 0;
  virtual kroStatus EnvelDataEncode(Word a, Word b) = 0;
  virtual kroStatus SignedDataOpen() = 0;
  virtual kroStatus SignedDataClose() = 0;
  // Likewise, exactly ten words.
  virtual kroStatus AddSignerInfo(const Word (&w)[10]) = 0;
  virtual kroStatus AddSignerCertificate(Word a, Word b) = 0;
  virtual kroStatus SignedDataEncode(Word a, Word b) = 0;
};

class CkroAppFacet_EncP7EnvelData final : public CkroAbstFacet_EncP7EnvelData {
 public:
  // The order must match kNames; kEntryCount sizes both kNames and entries_.
  enum Entry {
    kGetProvider, kGetFormat, kUtilsOpen, kUtilsAttach, kUtilsDetach, kUtilsEmbedRevocValues,
    kUtilsClose, kEnvelDataOpen, kEnvelDataClose, kAddKeyTransRecipientInfo,
    kAddEncryptedContentInfo, kEnvelDataEncode, kSignedDataOpen, kSignedDataClose,
    kAddSignerInfo, kAddSignerCertificate, kSignedDataEncode, kEntryCount
  };
  static const char* const kNames[kEntryCount];

  explicit CkroAppFacet_EncP7EnvelData(void* library);

  kroStatus GetProvider(char** text, int32_t* length) override;
  kroStatus GetFormat(char** text, int32_t* length) override;
  bool IsAvailable() const override { return available_; }

  kroStatus UtilsOpen(Word a, Word b) override;
  kroStatus UtilsAttach(Word a, Word b, Word c, Word d) override;
  kroStatus UtilsDetach(Word a, Word b, Word c, Word d) override;
  kroStatus UtilsEmbedRevocValues(Word a, Word b, Word c, Word d) override;
  kroStatus UtilsClose() override;
  kroStatus EnvelDataOpen() override;
  kroStatus EnvelDataClose() override;
  kroStatus AddKeyTransRecipientInfo(const Word (&w)[8]) override;
  kroStatus AddEncryptedContentInfo(const Word (&w)[8]) override;
  kroStatus EnvelDataEncode(Word a, Word b) override;
  kroStatus SignedDataOpen() override;
  kroStatus SignedDataClose() override;
  kroStatus AddSignerInfo(const Word (&w)[10]) override;
  kroStatus AddSignerCertificate(Word a, Word b) override;
  kroStatus SignedDataEncode(Word a, Word b) override;

  // A facet with the same entry points and flag and a context word of 0.
  CkroAppFacet_EncP7EnvelData* Clone() const;
  // 0 until an open writes it, and 0 in a fresh clone.
  Word Context() const { return context_; }

 private:
  // Used only by Clone; it leaves every slot null and the facet unavailable until Clone fills
  // them.
  CkroAppFacet_EncP7EnvelData() = default;
  template <typename Fn>
  Fn At(Entry e) const {
    // The slot is cast to the caller's function type unchecked, so Fn must match the entry's real
    // signature.
    return reinterpret_cast<Fn>(entries_[e]);
  }
  kroStatus Words4(Entry e, Word a, Word b, Word c, Word d);
  kroStatus Words2(Entry e, Word a, Word b);
  kroStatus ContextOnly(Entry e);
  kroStatus OpenInto(Entry e);

  // Written only by the module's opens through its address, and read by the other calls that take
  // a context.
  Word context_ = 0;
  // Null for names that did not resolve, which is how each call detects a missing entry.
  void* entries_[kEntryCount] = {};
  bool available_ = false;
};

}  // namespace App
