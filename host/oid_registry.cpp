/*
 * Loads the OID-registry library and binds its exports by name into function pointers. Each method
 * calls one export and copies its result buffer into std::string, freeing the buffer, then passes
 * the status through OutOfMemoryThrown. Load returns null when the library fails to load or any
 * name in oidreg::kExports does not bind, so every method assumes that Load succeeded.
 */
#include "host/oid_registry.h"

#include <cstdlib>

#include "host/module_buffers.h"
#include "host/module_status.h"

namespace krohost {

namespace {

// Takes a result buffer: its bytes, then frees it (a failed copy included).
std::string Take(void* buffer, int32_t length) { return TakeBytes(buffer, length); }

int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

ByteString Pair(const std::string& text) {
  // The pair points at text's own bytes, which are not copied, so `text` must outlive the module
  // call.
  return ByteString{Length(text), reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()))};
}

}  // namespace

std::unique_ptr<OidRegistry> OidRegistry::Load(const std::string& path, std::string* error) {
  auto module = ModuleLibrary::Load(path, error);
  if (!module) return nullptr;
  // The registry owns the library from here on, so the bound pointers stay usable as long as the
  // registry lives.
  std::unique_ptr<OidRegistry> registry(new OidRegistry(std::move(module)));
  const ModuleLibrary& m = *registry->module_;
  // These results are stored without checks. The loop below is what refuses a library that lacks
  // any export listed in kExports.
  registry->encode_ = m.BindAs<oidreg::EncodeOidFn>("kroOIDMgr_EncodeOID");
  registry->decode_ = m.BindAs<oidreg::GetDotNotationFn>("kroOIDMgr_GetDotNotation");
  registry->format_ = m.BindAs<oidreg::GetIdentityFn>("kroOIDMgr_GetFormat");
  registry->byName_ = m.BindAs<oidreg::GetOidFn>("kroOIDMgr_GetOID");
  registry->provider_ = m.BindAs<oidreg::GetIdentityFn>("kroOIDMgr_GetProvider");
  registry->value_ = m.BindAs<oidreg::GetValueFn>("kroOIDMgr_GetValue");
  registry->init_ = m.BindAs<oidreg::InitFn>("kroOIDMgr_Init");
  registry->oidToUri_ = m.BindAs<oidreg::LookupFn>("kroOIDMgr_OID2URI");
  registry->signature_ = m.BindAs<oidreg::Sig2NameInfoFn>("kroOIDMgr_Sig2NameInfo");
  registry->uriToOid_ = m.BindAs<oidreg::LookupFn>("kroOIDMgr_URI2OID");
  for (const oidreg::ExportName& e : oidreg::kExports) {
    if (m.Bind(e.name) == nullptr) {
      // `error` may be null, and then only the null return reports the failure.
      if (error != nullptr) *error = path + " has no export " + e.name;
      return nullptr;
    }
  }
  return registry;
}

std::string OidRegistry::DefaultModulePath() {
  return ModulePathBesideHost("kroObjIdRegistry.ols");
}

kroStatus OidRegistry::Init() const { return OutOfMemoryThrown(init_()); }

kroStatus OidRegistry::Provider(std::string* text) const {
  char* out = nullptr;
  int32_t length = 0;
  const kroStatus status = provider_(&out, &length);
  // The buffer is taken only on KRO_OK, and on failure *text is left unchanged.
  if (status == KRO_OK) *text = Take(out, length);
  return OutOfMemoryThrown(status);
}

kroStatus OidRegistry::Format(std::string* text) const {
  char* out = nullptr;
  int32_t length = 0;
  const kroStatus status = format_(&out, &length);
  if (status == KRO_OK) *text = Take(out, length);
  return OutOfMemoryThrown(status);
}

// Shared by Encode, OidByName, UriToOid and OidToUri, each of which passes its own bound function.
kroStatus OidRegistry::Text(oidreg::LookupFn fn, const std::string& in, std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  const kroStatus status = fn(in.data(), Length(in), &buffer, &length);
  if (status == KRO_OK) *out = Take(buffer, length);
  return OutOfMemoryThrown(status);
}

kroStatus OidRegistry::Encode(const std::string& dotted, std::string* content) const {
  return Text(encode_, dotted, content);
}

kroStatus OidRegistry::Decode(const std::string& bytes, std::string* dotted) const {
  void* buffer = nullptr;
  int32_t length = 0;
  // Decode calls its own export because it has its own function type, but it takes the result just
  // as Text does.
  const kroStatus status = decode_(bytes.data(), Length(bytes), &buffer, &length);
  if (status == KRO_OK) *dotted = Take(buffer, length);
  return OutOfMemoryThrown(status);
}

kroStatus OidRegistry::Value(const std::string& oid, std::string* provider,
                             std::string* name) const {
  void* p = nullptr;
  void* n = nullptr;
  int32_t pl = 0;
  int32_t nl = 0;
  const kroStatus status = value_(oid.data(), Length(oid), &p, &pl, &n, &nl);
  // Both buffers are held before anything is copied, so they are freed whether the status is OK or
  // not, and if a copy throws.
  const HeldBuffer heldProvider(p);
  const HeldBuffer heldName(n);
  if (status == KRO_OK) {
    *provider = CopyBytes(p, pl);
    *name = CopyBytes(n, nl);
  }
  return OutOfMemoryThrown(status);
}

kroStatus OidRegistry::OidByName(const std::string& name, std::string* oid) const {
  return Text(byName_, name, oid);
}

kroStatus OidRegistry::UriToOid(const std::string& uri, std::string* oid) const {
  return Text(uriToOid_, uri, oid);
}

kroStatus OidRegistry::OidToUri(const std::string& oid, std::string* uri) const {
  return Text(oidToUri_, oid, uri);
}

kroStatus OidRegistry::Signature(const std::string& signatureName, const std::string& digestName,
                                 SignatureInfo* info) const {
  // The two names are placed at the indices the oidreg constants give, and the third pair stays
  // zeroed. The request points at this stack array, which is valid only during the call.
  ByteString pairs[3] = {};
  pairs[oidreg::kSigParamDigestName] = Pair(digestName);
  pairs[oidreg::kSigParamSignatureName] = Pair(signatureName);
  SignatureNameRequest request{};
  request.words[oidreg::kSigRequestParametersWord] = pairs;
  ByteString* oids = nullptr;
  int32_t count = 0;
  ByteStringList names{};
  const kroStatus status = signature_(&request, &oids, &count, &names);
  // If taking the OIDs throws, the names list is freed before the exception is rethrown, so
  // neither list is left held.
  try {
    info->oids = TakeByteStrings(oids, count);
  } catch (...) {
    FreeByteStrings(names.items, names.count);
    throw;
  }
  info->names = TakeByteStrings(names.items, names.count);
  // Both lists are taken whatever the status is, and only then is the status checked.
  return OutOfMemoryThrown(status);
}

}  // namespace krohost
