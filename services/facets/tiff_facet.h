// Kind 7: the outside TIFF text parser "kroTiffTxtParser.ols". Its
// InitFacet fills a table of four functions that the handles call; the table
// is shared by every TIFF handle.
#pragma once

#include <cstdint>

#include "kernel/core/ref_ptr.h"
#include "services/facets/facet_base.h"

namespace App {

using Word = intptr_t;

// Filled by the module: 0 Initialize (2 words), 1 Uninitialize (1 word),
// 2 File (5 words), 3 Buffer (6 words); 4 is not used here.
struct TiffTxtFunctionTable {
  void* words[5];
};

class CkroAbstFacet_TiffTxtParser : public CkroFacetBase {
 public:
  virtual kroStatus NotSupported() { return KRO_E_NOT_SUPPORTED; }
  virtual Krnl::RefPtr<TiffTxtFunctionTable> FunctionTable() const = 0;
};

class CkroAppFacet_TiffTxtParser final : public CkroAbstFacet_TiffTxtParser {
 public:
  static const char* const kNames[3];  // GetProvider, GetFormat, InitFacet

  explicit CkroAppFacet_TiffTxtParser(void* library);

  kroStatus GetProvider(char** text, int32_t* length) override;
  kroStatus GetFormat(char** text, int32_t* length) override;
  bool IsAvailable() const override { return available_; }
  Krnl::RefPtr<TiffTxtFunctionTable> FunctionTable() const override { return table_; }
  // The same text entry points, no InitFacet, the same table and flag.
  CkroAppFacet_TiffTxtParser* Clone() const;

  // The table's functions; KRO_E_UNAVAILABLE where the module left a word 0.
  kroStatus Initialize(Word a, Word b) const;
  kroStatus Uninitialize(Word a) const;
  kroStatus File(const Word (&w)[5]) const;
  kroStatus Buffer(const Word (&w)[6]) const;

 private:
  CkroAppFacet_TiffTxtParser() = default;
  void* Slot(int index) const;

  void* getProvider_ = nullptr;
  void* getFormat_ = nullptr;
  void* initFacet_ = nullptr;
  Krnl::RefPtr<TiffTxtFunctionTable> table_;
  [[maybe_unused]] Word reserved_ = 0;
  bool available_ = false;
};

}  // namespace App
