#include "modules/oid/oid_manager.h"

#include <list>
#include <new>
#include <utility>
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

// A failure to open or read the file is KRO_E_DECODE, one for want of memory
// KRO_E_NO_MEMORY.
kroStatus FileStatus(kroStatus status) {
  return status == KRO_OK || status == KRO_E_NO_MEMORY ? status : KRO_E_DECODE;
}

// The whole file, refused early when it is larger than any text the parser
// accepts (the parse would refuse it with the same status).
kroStatus ReadConfigFile(const std::string& path, std::vector<char>* bytes) {
  FileHandle file;
  kroStatus status = OpenFileLocked(path, KRO_FILE_READ, 0, &file);
  if (status != KRO_OK) return FileStatus(status);
  uint32_t size = 0;
  status = GetOpenFileSizeLocked(&file, &size);
  if (status == KRO_OK && size > IniFile::kMaxTextLength) {
    status = KRO_E_BAD_LENGTH;
  } else if (status == KRO_OK) {
    status = FileStatus(ReadWholeOpenFile(&file, bytes, &size));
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
  // Made aside and taken over whole, so a failed allocation leaves the
  // tables empty for the next Init to fill, never half filled.
  SignatureNameTable names;
  for (const SignatureNameRow& row : kSignatureNameRows) {
    names.insert_or_assign({row.signatureName, row.digestName}, row.combinedName);
  }
  std::set<std::string> combined;
  for (const auto& entry : names) combined.insert(entry.second);
  DsigUriTable uris;
  for (const DsigUriRow& row : kDsigUriRows) uris.insert_or_assign(row.uri, row.oid);
  DsigUriTable urisByOid;
  for (const auto& [uri, oid] : uris) urisByOid.insert_or_assign(oid, uri);
  combinedNames = std::move(combined);
  dsigUris = std::move(uris);
  dsigUrisByOid = std::move(urisByOid);
  signatureNames = std::move(names);
}

kroStatus OidManager::LoadOidConfig() {
  if (loaded != 0) return KRO_OK;
  std::vector<char> bytes;
  kroStatus status = ReadConfigFile(configPath, &bytes);
  if (status != KRO_OK) return status;
  // An empty file loads nothing, and a later Init reads it again.
  if (bytes.empty()) return KRO_OK;
  // The document and its name index are made aside and taken over only when
  // both are whole: a read cut short leaves the manager as it was, not
  // loaded, and the next Init reads the file again.
  IniFile parsed;
  status = parsed.ParseBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  // The parser answers an exception with KRO_E_FAILED; on a text within its
  // size limit the only one it can meet is a failed allocation.
  if (status == KRO_E_FAILED) return KRO_E_NO_MEMORY;
  if (status != KRO_OK) return status;
  NameIndex index;
  try {
    std::list<std::string> sections;
    ListSectionNames(parsed, &sections);
    std::string name;
    for (const std::string& section : sections) {
      if (parsed.GetValue(section.c_str(), "Name", &name, false) == KRO_OK) {
        index[name].insert(section);
      }
    }
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  }
  config = std::move(parsed);
  nameIndex = std::move(index);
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
