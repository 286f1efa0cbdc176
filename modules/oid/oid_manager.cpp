#include "modules/oid/oid_manager.h"

#include <list>
#include <vector>

#include "modules/oid/oid_tables.h"
#include "platform/files/file_handle.h"

namespace {

kroStatus Lookup(const OidManager::DsigUriTable& table, const std::string& key,
                 std::string* value) {
  const auto it = table.find(key);
  if (it == table.end() || it->second.empty()) return KRO_E_NO_VALUE;
  *value = it->second;
  return KRO_OK;
}

// The whole file, refused early when it is larger than any text the parser
// accepts (the parse would refuse it with the same status).
kroStatus ReadConfigFile(const std::string& path, std::vector<char>* bytes) {
  FileHandle file;
  kroStatus status = OpenFileLocked(path, KRO_FILE_READ, 0, &file);
  if (status != KRO_OK) return KRO_E_DECODE;
  uint32_t size = 0;
  status = GetOpenFileSizeLocked(&file, &size);
  if (status == KRO_OK && size > IniFile::kMaxTextLength) {
    status = KRO_E_BAD_LENGTH;
  } else if (status == KRO_OK) {
    status = ReadWholeOpenFile(&file, bytes, &size) == KRO_OK ? KRO_OK : KRO_E_DECODE;
  } else if (status != KRO_E_BAD_LENGTH) {  // 4 GiB or more stays "too long"
    status = KRO_E_DECODE;
  }
  file.Close();
  return status;
}

}  // namespace

OidManager& OidManager::Instance() {
  static OidManager manager;
  return manager;
}

OidManager::OidManager(std::string path) : configPath(std::move(path)) {}

kroStatus OidManager::Init() {
  FillTables();
  return LoadOidConfig();
}

void OidManager::FillTables() {
  if (!signatureNames.empty()) return;
  for (const SignatureNameRow& row : kSignatureNameRows) {
    signatureNames.insert_or_assign({row.signatureName, row.digestName}, row.combinedName);
  }
  for (const auto& entry : signatureNames) combinedNames.insert(entry.second);
  for (const DsigUriRow& row : kDsigUriRows) dsigUris.insert_or_assign(row.uri, row.oid);
  for (const auto& [uri, oid] : dsigUris) dsigUrisByOid.insert_or_assign(oid, uri);
}

kroStatus OidManager::LoadOidConfig() {
  if (loaded != 0) return KRO_OK;
  std::vector<char> bytes;
  kroStatus status = ReadConfigFile(configPath, &bytes);
  if (status != KRO_OK) return status;
  // An empty file loads nothing, and a later Init reads it again.
  if (bytes.empty()) return KRO_OK;
  status = config.ParseBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  if (status != KRO_OK) return status;
  std::list<std::string> sections;
  ListSectionNames(config, &sections);
  nameIndex.clear();
  std::string name;
  for (const std::string& section : sections) {
    if (config.GetValue(section.c_str(), "Name", &name, false) == KRO_OK) {
      nameIndex[name].insert(section);
    }
  }
  loaded = 1;
  return KRO_OK;
}

kroStatus OidManager::GetValue(const std::string& oid, std::string* provider,
                               std::string* name) const {
  if (loaded == 0) return KRO_E_UNAVAILABLE;
  // Section names never hold a NUL byte; a lookup through the C text would
  // otherwise find the section of the text's first part.
  if (oid.find('\0') != std::string::npos) return KRO_E_NO_VALUE;
  kroStatus status = config.GetValue(oid.c_str(), "Provider", provider, false);
  if (status != KRO_OK) return status;
  status = config.GetValue(oid.c_str(), "Name", name, false);
  if (status != KRO_OK) return status;
  // An empty value cannot be handed out.
  return provider->empty() || name->empty() ? KRO_E_NO_VALUE : KRO_OK;
}

kroStatus OidManager::FindOidsByName(const std::string& name, std::set<std::string>* oids) const {
  const auto it = nameIndex.find(name);
  if (it == nameIndex.end() || it->second.empty()) return KRO_E_NO_VALUE;
  *oids = it->second;
  return KRO_OK;
}

kroStatus OidManager::CombinedNameToOids(const std::string& signatureName,
                                         const std::string& digestName, std::string* combinedName,
                                         std::set<std::string>* oids) const {
  if (combinedNames.count(signatureName) != 0) {
    *combinedName = signatureName;
  } else {
    const auto row = signatureNames.find({signatureName, digestName});
    if (row == signatureNames.end()) return KRO_E_NO_VALUE;
    *combinedName = row->second;
  }
  return FindOidsByName(*combinedName, oids);
}

kroStatus OidManager::UriToOid(const std::string& uri, std::string* oid) const {
  return Lookup(dsigUris, uri, oid);
}

kroStatus OidManager::OidToUri(const std::string& oid, std::string* uri) const {
  return Lookup(dsigUrisByOid, oid, uri);
}
