// The module classes: one per kind, each over its facet (for kind 5 the
// cipher binding) and the handle of the outside library that serves it. The
// registry keeps one instance per kind and provider; every Open gets a clone
// that shares the instance's facet.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "kernel/contract/host_service_table.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/event_mutex.h"
#include "services/facets/cipher_binding.h"
#include "services/facets/encp7_facet.h"
#include "services/facets/pdf_facets.h"
#include "services/facets/tiff_facet.h"

namespace Krnl {

enum ModuleKind : int32_t {
  kSigEmbedder = 1,
  kSigExtractor = 2,
  kDocValidator = 3,
  kCipher = 5,
  kEncP7 = 6,
  kTiffTxtParser = 7,
  kPdfExpa = 8,
};

// Clones of one kind share their facet, and clones are made and deleted on
// any thread: every copy and release of a facet reference happens under this
// lock. Nothing else is taken while it is held.
EventMutex& FacetRefLock();

class CkroAbstractKernelModule {
 public:
  virtual ~CkroAbstractKernelModule() = default;
  virtual kroStatus GetProvider(std::string& out) = 0;
  virtual kroStatus GetFormats(std::set<std::string>& out) = 0;
  virtual kroStatus Init(const kroServices::HostServiceTable* host) = 0;
  virtual CkroAbstractKernelModule* Clone() = 0;
  virtual kroStatus Release() { return KRO_OK; }
  virtual int32_t Kind() const = 0;

  int32_t available = 0;
  void* library = nullptr;
};

template <typename Facet, int32_t K>
class TkroKernelModule final : public CkroAbstractKernelModule {
 public:
  static constexpr int32_t kKind = K;
  // `f` is a reference the caller made under FacetRefLock.
  TkroKernelModule(RefPtr<Facet>&& f, void* lib) : facet(std::move(f)) {
    library = lib;
    available = (lib != nullptr && facet && facet->IsAvailable()) ? 1 : 0;
  }
  ~TkroKernelModule() override {
    EventMutexGuard lock(&FacetRefLock());
    facet.Release();
  }

  kroStatus GetProvider(std::string& out) override {
    return CopyText(&App::CkroFacetBase::GetProvider, [&](const char* t) { out = t; });
  }
  kroStatus GetFormats(std::set<std::string>& out) override {
    return CopyText(&App::CkroFacetBase::GetFormat, [&](const char* t) { out.insert(t); });
  }
  kroStatus Init(const kroServices::HostServiceTable* host) override {
    return facet ? facet->Init(host) : KRO_E_UNAVAILABLE;
  }
  CkroAbstractKernelModule* Clone() override {
    EventMutexGuard lock(&FacetRefLock());
    RefPtr<Facet> shared = facet;
    return new TkroKernelModule(std::move(shared), library);
  }
  int32_t Kind() const override { return K; }

  RefPtr<Facet> facet;

 private:
  template <typename Store>
  kroStatus CopyText(kroStatus (App::CkroFacetBase::*get)(char**, int32_t*), Store store) {
    if (!facet) return KRO_E_UNAVAILABLE;
    char* text = nullptr;
    int32_t length = 0;
    const kroStatus status = (facet.Get()->*get)(&text, &length);
    if (status == KRO_OK && text != nullptr) store(text);
    std::free(text);
    return status;
  }
};

using CkroSigEmbedderModule = TkroKernelModule<App::CkroAbstFacet_SigEmbedder, kSigEmbedder>;
using CkroSigExtractorModule = TkroKernelModule<App::CkroAbstFacet_SigExtractor, kSigExtractor>;
using CkroDocValidatorModule = TkroKernelModule<App::CkroAbstFacet_DocReport, kDocValidator>;
using CkroCipherModule = TkroKernelModule<App::CipherBinding, kCipher>;
using CkroEncP7EnvelDataModule = TkroKernelModule<App::CkroAbstFacet_EncP7EnvelData, kEncP7>;
using CkroTiffTxtParserModule = TkroKernelModule<App::CkroAbstFacet_TiffTxtParser, kTiffTxtParser>;
using CkroPdfExpaModule = TkroKernelModule<App::CkroAbstFacet_DocReport, kPdfExpa>;

}  // namespace Krnl
