/*
 * Lists the providers or formats that the module registry knows for a kind and copies them out as
 * a C string array and count. Names pass through a std::set, so they leave sorted and unique. Also
 * yields the live-handle set, with the registry built first.
 */
#include "services/api/family.h"

namespace kroServices {

LiveHandleSet& Handles() {
  // Touching the registry first is what orders construction; a handle set built before it would
  // outlive the registry at exit.
  ModuleRegistry::Instance();
  return LiveHandleSet::Instance();
}

kroStatus GetProvidersOf(int32_t kind, char*** outArray, int32_t* outCount) {
  try {
    std::set<std::string> providers;
    const kroStatus status = ModuleRegistry::Instance().ListProviders(kind, providers);
    if (status != KRO_OK) return status;
    return Krnl::ExportStringSet(providers, outArray, outCount);
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
}

kroStatus GetFormatsOf(int32_t kind, const char* provider, char*** outArray, int32_t* outCount) {
  if (provider == nullptr) return KRO_E_INVALID_ARG;
  try {
    std::set<std::string> formats;
    const kroStatus status = ModuleRegistry::Instance().ListFormats(kind, provider, formats);
    if (status != KRO_OK) return status;
    return Krnl::ExportStringSet(formats, outArray, outCount);
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
}

}  // namespace kroServices
