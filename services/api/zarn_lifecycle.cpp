// ZARN_InitApplications, ZARN_InitJavaLibraries, ZARN_ReleaseApplications.
#include "services/api/family.h"
#include "services/api/zarn_api.h"
#include "services/java/java_libraries.h"

using namespace kroServices;

extern "C" {

kroStatus ZARN_InitApplications(const HostServiceTable* host) {
  Handles();
  return ModuleRegistry::Instance().InitApplications(host);
}

kroStatus ZARN_InitJavaLibraries() { return InitJavaLibraries(); }

// Handles still open over the libraries are closed first: a clone must never
// outlive the library its facet calls into. Before that, the extractor's
// document goes while the signing library is still initialised.
kroStatus ZARN_ReleaseApplications() {
  ModuleRegistry& registry = ModuleRegistry::Instance();
  registry.GiveUpExtractorDocuments();
  const std::set<void*> libraries = registry.LoadedLibraries();
  Handles().UnregisterIf([&](const Krnl::CkroAbstractKernelModule& clone) {
    return libraries.count(clone.library) != 0;
  });
  return registry.ReleaseAll();
}

}  // extern "C"
