/*
 * Binds three named entry points of the outside TIFF text parser and calls its InitFacet once, so
 * that the module fills a table of function words. Initialize, Uninitialize, File and Buffer
 * forward their words to slots 0 to 3 of that table. Clones share the table through the
 * reference-counted pointer.
 */
#include "services/facets/tiff_facet.h"

#include "services/facets/library_calls.h"

namespace App {
namespace {
using TextFn = kroStatus (*)(char**, int32_t*);
using InitFacetFn = kroStatus (*)(TiffTxtFunctionTable*);
using Words1Fn = kroStatus (*)(Word);
using Words2Fn = kroStatus (*)(Word, Word);
using Words5Fn = kroStatus (*)(Word, Word, Word, Word, Word);
using Words6Fn = kroStatus (*)(Word, Word, Word, Word, Word, Word);
}  // namespace

// The order fixes the slots: slots[0] is GetProvider, slots[1] is GetFormat and slots[2] is
// InitFacet.
const char* const CkroAppFacet_TiffTxtParser::kNames[3] = {
    "TiffTxtParser_GetProvider", "TiffTxtParser_GetFormat", "TiffTxtParser_InitFacet"};

CkroAppFacet_TiffTxtParser::CkroAppFacet_TiffTxtParser(void* library) {
  // A NULL library leaves every entry point NULL and the facet unavailable.
  if (library == nullptr) return;
  void* slots[3] = {};
  const bool all = kroServices::BindEntryPoints(library, kNames, slots, 3);
  getProvider_ = slots[0];
  getFormat_ = slots[1];
  initFacet_ = slots[2];
  // Without InitFacet no table is made, so Slot returns NULL and every table call returns
  // KRO_E_UNAVAILABLE.
  if (initFacet_ == nullptr) return;
  // The table is zeroed first, so any word the module does not fill stays NULL and reads as
  // unavailable.
  table_ = Krnl::MakeRef<TiffTxtFunctionTable>(TiffTxtFunctionTable{});
  reinterpret_cast<InitFacetFn>(initFacet_)(table_.Get());  // its result is not used
  // Available only when all three names resolved. A table can exist even when a text entry point
  // is missing.
  available_ = all;
}

CkroAppFacet_TiffTxtParser* CkroAppFacet_TiffTxtParser::Clone() const {
  // Allocated with new through the private default constructor; the caller owns the copy.
  auto* copy = new CkroAppFacet_TiffTxtParser();
  copy->getProvider_ = getProvider_;
  copy->getFormat_ = getFormat_;
  copy->table_ = table_;
  copy->available_ = available_;
  return copy;
}

kroStatus CkroAppFacet_TiffTxtParser::GetProvider(char** text, int32_t* length) {
  return getProvider_ != nullptr ? reinterpret_cast<TextFn>(getProvider_)(text, length)
                                 : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_TiffTxtParser::GetFormat(char** text, int32_t* length) {
  return getFormat_ != nullptr ? reinterpret_cast<TextFn>(getFormat_)(text, length)
                               : KRO_E_UNAVAILABLE;
}

void* CkroAppFacet_TiffTxtParser::Slot(int index) const {
  // The index is not checked; each caller passes a constant from 0 to 3.
  return table_ ? table_->words[index] : nullptr;
}

kroStatus CkroAppFacet_TiffTxtParser::Initialize(Word a, Word b) const {
  void* fn = Slot(0);
  return fn != nullptr ? reinterpret_cast<Words2Fn>(fn)(a, b) : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_TiffTxtParser::Uninitialize(Word a) const {
  void* fn = Slot(1);
  return fn != nullptr ? reinterpret_cast<Words1Fn>(fn)(a) : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_TiffTxtParser::File(const Word (&w)[5]) const {
  void* fn = Slot(2);
  return fn != nullptr ? reinterpret_cast<Words5Fn>(fn)(w[0], w[1], w[2], w[3], w[4])
                       : KRO_E_UNAVAILABLE;
}

kroStatus CkroAppFacet_TiffTxtParser::Buffer(const Word (&w)[6]) const {
  void* fn = Slot(3);
  return fn != nullptr ? reinterpret_cast<Words6Fn>(fn)(w[0], w[1], w[2], w[3], w[4], w[5])
                       : KRO_E_UNAVAILABLE;
}

}  // namespace App
