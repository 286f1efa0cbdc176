/*
 * Builds an OID-keyed map of extensions from a parsed Extensions SEQUENCE and looks entries up in
 * it. DecodeExtensionMap keeps a reference to the input bytes and, for each well-formed Extension,
 * stores its criticality and the extnValue node under the OID's content string. FindExtension is a
 * plain exact-key lookup on that map.
 */
#include "modules/pkix/extensions/extension_map.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"

namespace x509 {

ExtensionEntry::ExtensionEntry() = default;
ExtensionEntry::~ExtensionEntry() = default;
ExtensionEntry::ExtensionEntry(const ExtensionEntry&) = default;
ExtensionEntry& ExtensionEntry::operator=(const ExtensionEntry&) = default;

ExtensionMap::ExtensionMap() = default;
ExtensionMap::~ExtensionMap() = default;

// Extensions ::= SEQUENCE SIZE (1..MAX) OF Extension
// Extension  ::= SEQUENCE {
//   extnID     OBJECT IDENTIFIER,
//   critical   BOOLEAN DEFAULT FALSE,
//   extnValue  OCTET STRING }
bool ExtensionMap::DecodeExtensionMap(const Krnl::RefPtr<asn1::AObj>& extensionsNode,
                                      const Krnl::RefPtr<std::string>& in) {
  // The input is assigned before the checks, so it is kept even when decoding returns false.
  input.Assign(in);
  if (!extensionsNode.IsSet() || !input.IsSet()) return false;
  const asn1::AObjList* list = extensionsNode->Children();
  if (list == nullptr) return false;
  const std::string& bytes = *input;
  for (const asn1::AObjRef& extension : *list) {
    // Unset children are skipped rather than failing the whole map.
    if (!extension.IsSet()) continue;
    const asn1::AObjRef* id = extension->Child(0);
    // An Extension without its OID is skipped.
    if (id == nullptr || !id->IsSet() || !(*id)->IsOid()) continue;
    bool critical = false;
    // Without the optional BOOLEAN the value is child 1; with it present it is child 2, e.g. {OID,
    // TRUE, OCTET STRING}.
    uint32_t valueAt = 1;
    const asn1::AObjRef* flag = extension->Child(1);
    if (flag != nullptr && flag->IsSet() && (*flag)->Tag() == asn1::kTagBoolean) {
      valueAt = 2;
      critical = asn1::IsTrueBoolean(*flag, input);
    }
    const asn1::AObjRef* value = extension->Child(valueAt);
    if (value == nullptr || !value->IsSet()) continue;
    // The key is built from the OID node's content through the input bytes.
    std::string key = (*id)->ContentString(bytes, 0);
    // emplace keeps the entry already there: the first of duplicates wins.
    auto [it, inserted] = entries.try_emplace(std::move(key));
    if (inserted) {
      it->second.critical = critical ? 1 : 0;
      it->second.value.Assign(*value);
    }
  }
  // True even when every Extension was skipped and the map stays empty.
  return true;
}

const ExtensionEntry* FindExtension(const ExtensionMap& map, const std::string& oidText) {
  const auto it = map.entries.find(oidText);
  // Exact byte-wise match; the pointer stays valid only while the map is neither changed nor
  // destroyed.
  return it == map.entries.end() ? nullptr : &it->second;
}

}  // namespace x509
