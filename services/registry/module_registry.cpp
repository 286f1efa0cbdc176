/*
 * Keeps one module instance per kind and provider and hands out clones of it. The constructor
 * builds the fixed table from kind and provider to file, and its reverse. CloneOf then gets a
 * library handle for the file, shared by every key that names it, builds the module and stores it
 * under lock_. InitApplications stores the host's table, initialises the instances in key order
 * and reads the default font. At exit the extractor documents are given up first, then ReleaseAll
 * releases every instance and frees each handle once.
 */
#include "services/registry/module_registry.h"

#include <new>

#include "services/facets/default_font.h"
#include "services/facets/library_calls.h"
#include "services/registry/library_table.h"

namespace kroServices {
namespace {

// Each kind has one rule here, and ListFormats uses only the first rule of a kind.
struct FormatRule {
  int32_t kind;
  const char* provider;  // NULL: any provider
  const char* format;
};
constexpr FormatRule kFormats[] = {
    {1, nullptr, "PDF"},
    {2, nullptr, "PDF"},
    {3, kProviderPdfTools, "PDF"},
    {5, kProviderTessaril, "Korvalis Cipher Suite"},
    {6, kProviderTessaril, "Korvalis PKCS7 Encoder"},
    {7, kProviderTessaril, "Korvalis TiffTxtParser"},
    {8, kProviderPdfTools, "PDF"},
};

template <typename Module, typename Facet>
ModuleRef Wrap(Krnl::RefPtr<Facet> facet, void* library) {
  // A factory that gave no facet yields an empty ref, which CloneOf takes as a failed creation.
  if (!facet) return {};
  return ModuleRef::Adopt(new Module(std::move(facet), library));
}

}  // namespace

ModuleRegistry& ModuleRegistry::Instance() {
  static ModuleRegistry registry;
  return registry;
}

// libraryTable_ and libraryUsers_ are written only here, so the const lookups read them without
// lock_.
ModuleRegistry::ModuleRegistry() {
  EventMutexInit(&lock_, 1);
  for (const LibraryEntry& e : kLibraryEntries) {
    libraryTable_[ModuleKey{e.kind, e.provider}] = e.fileName;
  }
  // The reverse map groups keys by file: kinds 1 and 2 name the same file and land in one set, and
  // every other file has one key.
  for (const auto& [key, file] : libraryTable_) libraryUsers_[file].insert(key);
}

ModuleRegistry::~ModuleRegistry() {
  // At exit the live-handle set may be gone already: only the instances and
  // their libraries are released here.
  GiveUpExtractorDocuments();
  ReleaseAll();
  // Destroyed last because ReleaseAll still takes the mutex.
  EventMutexDestroy(&lock_);
}

// Providers come from the fixed table alone, whether or not a module was ever loaded; an unknown
// kind gives an empty set and KRO_OK.
kroStatus ModuleRegistry::ListProviders(int32_t kind, std::set<std::string>& out) const {
  for (const auto& [key, file] : libraryTable_) {
    if (key.kind == kind) out.insert(key.provider);
  }
  return KRO_OK;
}

kroStatus ModuleRegistry::ListFormats(int32_t kind, const std::string& provider,
                                      std::set<std::string>& out) const {
  for (const FormatRule& rule : kFormats) {
    if (rule.kind != kind) continue;
    if (rule.provider == nullptr || provider == rule.provider) out.insert(rule.format);
    // The first rule of the kind decides and returns KRO_OK even when its provider differs. So
    // kind 3 asked with the other provider gives KRO_OK and adds nothing.
    return KRO_OK;
  }
  return KRO_E_NO_VALUE;
}

ModuleRef ModuleRegistry::FindInstance(const ModuleKey& key) {
  EventMutexGuard lock(&lock_);
  const auto it = instances_.find(key);
  // The caller gets its own reference, taken while lock_ is held.
  return it != instances_.end() ? it->second : ModuleRef{};
}

// No lock is taken: the table never changes after construction, so the returned pointer stays
// valid.
const std::string* ModuleRegistry::FindLibraryName(const ModuleKey& key) const {
  const auto it = libraryTable_.find(key);
  return it != libraryTable_.end() ? &it->second : nullptr;
}

void* ModuleRegistry::GetLibraryHandle(const std::string& fileName) {
  const auto users = libraryUsers_.find(fileName);
  if (users == libraryUsers_.end()) return nullptr;
  // The handle of any existing instance over the same file is reused, so kinds 1 and 2 share one
  // load of their file.
  for (const ModuleKey& key : users->second) {
    if (const ModuleRef instance = FindInstance(key)) return instance->library;
  }
  const HostServiceTable host = HostTable();
  const LoadModuleFn load = LoadModuleOf(host);
  if (load == nullptr) return nullptr;
  void* handle = nullptr;
  // On KRO_E_FILE_UNUSABLE the host's callback is told. The handle is returned whatever the
  // status, and callers treat NULL as failure.
  if (load(fileName.c_str(), &handle) == KRO_E_FILE_UNUSABLE) {
    if (const OnFileUnusableFn told = OnFileUnusableOf(host)) told();
  }
  return handle;
}

ModuleRef ModuleRegistry::CreateModule(int32_t kind, void* library) {
  using namespace Krnl;
  // Kinds 5, 6 and 7 build their facet here; the others come from factories that may give none.
  // Kinds 3 and 8 share one facet type but report different Kind() values.
  switch (kind) {
    case kSigEmbedder:
      return Wrap<CkroSigEmbedderModule>(App::CreateSigEmbedderFacet(library), library);
    case kSigExtractor:
      return Wrap<CkroSigExtractorModule>(App::CreateSigExtractorFacet(library), library);
    case kDocValidator:
      return Wrap<CkroDocValidatorModule>(App::CreateDocValidatorFacet(library), library);
    case kCipher:
      return Wrap<CkroCipherModule>(MakeRef<App::CipherBinding>(library), library);
    case kEncP7:
      return Wrap<CkroEncP7EnvelDataModule>(
          RefPtr<App::CkroAbstFacet_EncP7EnvelData>::Adopt(
              new App::CkroAppFacet_EncP7EnvelData(library)),
          library);
    case kTiffTxtParser:
      return Wrap<CkroTiffTxtParserModule>(
          RefPtr<App::CkroAbstFacet_TiffTxtParser>::Adopt(
              new App::CkroAppFacet_TiffTxtParser(library)),
          library);
    case kPdfExpa:
      return Wrap<CkroPdfExpaModule>(App::CreatePdfExpaFacet(library), library);
    default:
      return {};
  }
}

bool ModuleRegistry::InsertInstance(const ModuleKey& key, const ModuleRef& module) {
  EventMutexGuard lock(&lock_);
  return instances_.emplace(key, module).second;
}

Krnl::CkroAbstractKernelModule* ModuleRegistry::CloneOf(const ModuleKey& key, bool initNew) {
  try {
    // Creation runs outside lock_. emplace keeps the first instance stored for a key, so a module
    // that loses the race to another thread is simply dropped.
    if (!FindInstance(key)) {
      const std::string* file = FindLibraryName(key);
      if (file == nullptr) return nullptr;
      void* library = GetLibraryHandle(*file);
      if (library == nullptr) return nullptr;
      ModuleRef module = CreateModule(key.kind, library);
      // available is 1 only when the handle is non-NULL and the facet exists and reports itself
      // available.
      if (!module || module->available != 1) return nullptr;
      std::string provider;
      module->GetProvider(provider);
      // Stored under the provider the module reports, not the one asked for; if GetProvider fails,
      // the provider stays empty.
      const ModuleKey stored{key.kind, provider, key.flags};
      if (!initNew) {
        InsertInstance(stored, module);
      } else {
        // Created after the host's tables came: initialised like the modules
        // that InitApplications made, or the library would never be set up.
        // Only the instance that is kept runs Init (a module that lost the
        // race must not register anything with the library), and it runs
        // under the lock, so no clone of it is made before it is set up. As
        // in InitApplications, a failed Init keeps the instance.
        EventMutexGuard lock(&lock_);
        if (instances_.emplace(stored, module).second) module->Init(&host_);
      }
    }
    // The requested key is looked up again: it finds the instance stored here, by another thread,
    // or earlier.
    const ModuleRef instance = FindInstance(key);
    if (!instance) return nullptr;  // the module named another provider
    return instance->Clone();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Krnl::CkroAbstractKernelModule* ModuleRegistry::GetOrCreate(const ModuleKey& key) {
  bool initNew = false;
  {
    EventMutexGuard lock(&lock_);
    // initialised_ decides whether a newly created instance runs Init before it is stored, or is
    // left for InitApplications to initialise.
    initNew = initialised_;
  }
  return CloneOf(key, initNew);
}

// The clone's destructor releases its facet reference under FacetRefLock; the instance and its
// library stay.
void ModuleRegistry::DeleteClone(Krnl::CkroAbstractKernelModule* clone) { delete clone; }

kroStatus ModuleRegistry::InitApplications(const HostServiceTable* host) {
  // Both functions are needed: GetLibraryHandle calls loadModule, and calls onFileUnusable on an
  // unusable file.
  if (host == nullptr || LoadModuleOf(*host) == nullptr || OnFileUnusableOf(*host) == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  {
    EventMutexGuard lock(&lock_);
    // Stored before any module is created, because GetLibraryHandle takes the loader from host_.
    host_ = *host;
  }
  // Keys are visited in map order, kind then provider: 1, 2, 3, 5, 6, 7, 8. Init runs on a clone
  // that shares the instance's facet, so every later clone sees the facet set up. The first NULL
  // clone or failed Init stops the loop, and that failure is not returned. Keys not reached are
  // created and initialised later by GetOrCreate, since initialised_ is set anyway.
  for (const auto& [key, file] : libraryTable_) {
    Krnl::CkroAbstractKernelModule* clone = CloneOf(key, false);
    if (clone == nullptr) break;
    const kroStatus status = clone->Init(host);
    DeleteClone(clone);
    if (status != KRO_OK) break;
  }
  {
    EventMutexGuard lock(&lock_);
    initialised_ = true;
  }
  const ReadFileFn read = ReadFileOf(*host);
  if (read == nullptr) return KRO_E_UNAVAILABLE;
  // Withdrawn before read refills fontBytes_, because a font published earlier may point into that
  // buffer.
  WithdrawDefaultFont();
  const kroStatus status = read(kDefaultFontFile, &fontBytes_);
  if (status != KRO_OK) return status;
  // A font file that is empty or longer than INT32_MAX bytes is not published, yet KRO_OK is still
  // returned.
  if (!fontBytes_.empty() && fontBytes_.size() <= 0x7FFFFFFFu) {
    PublishDefaultFont(fontBytes_.data(), static_cast<int32_t>(fontBytes_.size()));
  }
  return KRO_OK;
}

std::set<void*> ModuleRegistry::LoadedLibraries() {
  EventMutexGuard lock(&lock_);
  std::set<void*> libraries;
  // A set, so the handle that kinds 1 and 2 share appears once.
  for (const auto& [key, module] : instances_) {
    if (module && module->library != nullptr) libraries.insert(module->library);
  }
  return libraries;
}

void ModuleRegistry::GiveUpExtractorDocuments() {
  std::vector<ModuleRef> extractors;
  {
    EventMutexGuard lock(&lock_);
    // References are collected under lock_ and the facets are called after it is released, so
    // library calls never run with lock_ held.
    for (const auto& [key, module] : instances_) {
      if (module && module->Kind() == Krnl::kSigExtractor) extractors.push_back(module);
    }
  }
  for (const ModuleRef& module : extractors) {
    // The cast holds because Kind() is kSigExtractor only for CkroSigExtractorModule.
    auto& extractor = static_cast<Krnl::CkroSigExtractorModule&>(*module);
    if (extractor.facet) extractor.facet->GiveUpDocument();
  }
}

kroStatus ModuleRegistry::ReleaseAll() {
  kroStatus result = KRO_OK;
  std::set<void*> libraries;
  {
    EventMutexGuard lock(&lock_);
    for (auto& [key, module] : instances_) {
      // Modules without a library are not released; clear() just drops them.
      if (!module || module->library == nullptr) continue;
      const kroStatus released = module->Release();
      // The first failure is kept; later ones are ignored, but their libraries are still freed.
      if (result == KRO_OK) result = released;
      libraries.insert(module->library);
      module = ModuleRef{};
    }
    instances_.clear();
  }
  // Handles are freed after the instances are dropped and outside lock_, each shared handle once.
  for (void* library : libraries) {
    const kroStatus freed = FreeModuleHandle(library);
    if (result == KRO_OK) result = freed;
  }
  WithdrawDefaultFont();
  return result;
}

HostServiceTable ModuleRegistry::HostTable() {
  // Returned as a copy taken under lock_, so no reader sees host_ half-written by
  // InitApplications.
  EventMutexGuard lock(&lock_);
  return host_;
}

// Forwards to the font that InitApplications published.
const char* ModuleRegistry::DefaultFontBytes() { return kroServices::DefaultFontBytes(); }
int32_t ModuleRegistry::DefaultFontLength() { return kroServices::DefaultFontLength(); }

}  // namespace kroServices
