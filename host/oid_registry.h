// The OID registry kroObjIdRegistry.ols as the client's kernel uses it:
// loaded by file name, its eleven exports bound by name. The helpers copy
// each result out of its malloc'd buffer and release the buffer with free.
// An export's KRO_E_NO_MEMORY is thrown as std::bad_alloc
// (host/module_status.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/module_library.h"
#include "kernel/runtime/kro_status.h"
#include "modules/oid/oid_exports.h"

namespace krohost {

class OidRegistry {
 public:
  // NULL with `error` filled when the file does not load or lacks an export.
  static std::unique_ptr<OidRegistry> Load(const std::string& path, std::string* error);
  // kroObjIdRegistry.ols in the modules folder beside the host's own folder.
  static std::string DefaultModulePath();

  // Fills the tables and reads "oid.cfg" from the current directory.
  kroStatus Init() const;
  kroStatus Provider(std::string* text) const;
  kroStatus Format(std::string* text) const;

  // Dotted text to content octets, and content octets, a whole element or an
  // AlgorithmIdentifier to dotted text.
  kroStatus Encode(const std::string& dotted, std::string* content) const;
  kroStatus Decode(const std::string& bytes, std::string* dotted) const;

  // "Provider" and "Name" of the OID's section of "oid.cfg".
  kroStatus Value(const std::string& oid, std::string* provider, std::string* name) const;
  // The first OID of those "oid.cfg" names so.
  kroStatus OidByName(const std::string& name, std::string* oid) const;
  kroStatus UriToOid(const std::string& uri, std::string* oid) const;
  kroStatus OidToUri(const std::string& oid, std::string* uri) const;

  struct SignatureInfo {
    std::vector<std::string> oids;
    std::vector<std::string> names;  // the combined name and two empty texts
  };
  kroStatus Signature(const std::string& signatureName, const std::string& digestName,
                      SignatureInfo* info) const;

 private:
  explicit OidRegistry(std::unique_ptr<ModuleLibrary> module) : module_(std::move(module)) {}
  kroStatus Text(oidreg::LookupFn fn, const std::string& in, std::string* out) const;

  std::unique_ptr<ModuleLibrary> module_;
  oidreg::InitFn init_ = nullptr;
  oidreg::GetIdentityFn provider_ = nullptr;
  oidreg::GetIdentityFn format_ = nullptr;
  oidreg::EncodeOidFn encode_ = nullptr;
  oidreg::GetDotNotationFn decode_ = nullptr;
  oidreg::GetValueFn value_ = nullptr;
  oidreg::GetOidFn byName_ = nullptr;
  oidreg::LookupFn uriToOid_ = nullptr;
  oidreg::LookupFn oidToUri_ = nullptr;
  oidreg::Sig2NameInfoFn signature_ = nullptr;
};

}  // namespace krohost
