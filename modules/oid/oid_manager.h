// OidManager: the OID registry's tables and its "oid.cfg".
//
// The built-in tables (combined signature names, XML Signature URIs and their
// inverse) are empty until Init fills them; they do not depend on "oid.cfg".
// "oid.cfg" is an INI file of sections named by dotted OIDs, each with a
// "Name" and a "Provider"; it is read until one read succeeds, and a missing
// or empty file is tried again at every Init.
//
// No lock: the host calls Init before any lookup, and the lookups only read.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "kernel/runtime/kro_status.h"
#include "platform/ini/ini_file.h"

class OidManager {
 public:
  // The file name the module reads, relative to the current directory.
  static constexpr const char* kConfigFile = "oid.cfg";

  // Name value -> the dotted OIDs (section names) that carry it.
  using NameIndex = std::map<std::string, std::set<std::string>>;
  // (signature-algorithm name, digest name) -> combined name.
  using SignatureNameTable = std::map<std::pair<std::string, std::string>, std::string>;
  // Algorithm URI -> dotted OID, and back.
  using DsigUriTable = std::map<std::string, std::string>;

  // The module's one manager, created on first use and deleted at exit.
  static OidManager& Instance();

  explicit OidManager(std::string configPath = kConfigFile);

  // Fills the tables (a second call changes nothing), then LoadOidConfig's
  // status: the tables work whatever it is. A failed allocation while the
  // tables are filled throws std::bad_alloc and leaves them empty.
  kroStatus Init();
  // KRO_OK at once when loaded. Else reads the file: KRO_E_DECODE when it
  // cannot be opened or read; KRO_OK with nothing loaded when it is empty;
  // the parse failure as it is (KRO_E_BAD_LENGTH above 4 MiB,
  // KRO_E_BAD_FORMAT for a refused character); else indexes the names and
  // marks the file loaded. KRO_E_NO_MEMORY when memory runs out on the way,
  // with nothing loaded: the next call reads the file again.
  kroStatus LoadOidConfig();
  bool IsLoaded() const { return loaded != 0; }

  // "Provider" and "Name" of the OID's section, both present and non-empty.
  // KRO_E_UNAVAILABLE before a load, KRO_E_EMPTY or KRO_E_NO_VALUE otherwise.
  kroStatus GetValue(const std::string& oid, std::string* provider, std::string* name) const;
  // The OIDs carrying the name, in byte order; KRO_E_NO_VALUE when none.
  kroStatus FindOidsByName(const std::string& name, std::set<std::string>* oids) const;
  // The combined name of the pair (the signature name itself when it is one
  // already) and the OIDs that "oid.cfg" gives it; KRO_E_NO_VALUE when the
  // pair has no row or the name no OID.
  kroStatus CombinedNameToOids(const std::string& signatureName, const std::string& digestName,
                               std::string* combinedName, std::set<std::string>* oids) const;
  // KRO_E_NO_VALUE when absent or empty.
  kroStatus UriToOid(const std::string& uri, std::string* oid) const;
  kroStatus OidToUri(const std::string& oid, std::string* uri) const;

 private:
  void FillTables();

  uint32_t loaded = 0;
  std::string configPath;
  IniFile config;
  NameIndex nameIndex;
  SignatureNameTable signatureNames;
  std::set<std::string> combinedNames;
  DsigUriTable dsigUris;
  DsigUriTable dsigUrisByOid;
};
