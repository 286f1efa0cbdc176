/*
 * Reads X.509 extensions from raw DER. ReadExtensions finds the single holder element at the top
 * level of the to-be-signed SEQUENCE, ExtensionReader checks each Extension's shape strictly, and
 * ReadExtensionSequence collects them. The fields are string_views into the input bytes, so the
 * input must outlive the list. Helpers spell out an OID, find the first repeated one, and look one
 * up by content.
 */
#include "host/extension_list.h"

#include <unordered_set>

#include "kernel/asn1/oid_text.h"
#include "kernel/asn1/tags.h"

namespace krohost {

namespace {

// Fields come in a fixed order: a valid OID, an optional one-octet BOOLEAN, then an OCTET STRING
// that must be the last field.
bool ReadExtension(const DerElement& element, ExtensionField* out) {
  if (element.tag != asn1::kTagSequence) return false;
  DerReader fields(element.content);
  DerElement field;
  if (!fields.Next(&field) || field.tag != asn1::kTagOid ||
      !asn1::IsValidOidContent(reinterpret_cast<const uint8_t*>(field.content.data()),
                               field.content.size())) {
    return false;
  }
  out->oid = field.content;
  if (!fields.Next(&field)) return false;
  if (field.tag == asn1::kTagBoolean) {
    // An explicit FALSE is not DER, but writers emit it.
    if (!ReadDerFlag(field, &out->critical) || !fields.Next(&field)) return false;
  }
  if (field.tag != asn1::kTagOctetString || !fields.AtEnd()) return false;
  out->value = field.content;
  return true;
}

}  // namespace

bool ReadExtensions(std::string_view tbs, uint16_t holderTag, std::vector<ExtensionField>* out) {
  out->clear();
  DerElement root;
  if (!ReadSingleDer(tbs, asn1::kTagSequence, &root)) return false;
  DerReader parts(root.content);
  DerElement part;
  DerElement holder;
  bool found = false;
  // The whole top level is walked even after a match, so a second holder fails the read instead of
  // being ignored.
  while (parts.Next(&part)) {
    if (part.tag != holderTag) continue;
    if (found) return false;
    holder = part;
    found = true;
  }
  if (parts.Failed()) return false;
  // No holder means success with an empty list, since `out` was cleared.
  if (!found) return true;
  DerElement extensions;
  return ReadSingleDer(holder.content, asn1::kTagSequence, &extensions) &&
         ReadExtensionSequence(extensions, out);
}

ExtensionReader::ExtensionReader(const DerElement& extensions)
    : items_(extensions.tag == asn1::kTagSequence ? extensions.content : std::string_view()),
      failed_(extensions.tag != asn1::kTagSequence) {}

bool ExtensionReader::Next(ExtensionField* field) {
  if (failed_) return false;
  DerElement item;
  if (!items_.Next(&item)) {
    failed_ = items_.Failed();
    return false;
  }
  *field = ExtensionField{};
  if (!ReadExtension(item, field)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ReadExtensionSequence(const DerElement& extensions, std::vector<ExtensionField>* out) {
  out->clear();
  ExtensionReader reader(extensions);
  ExtensionField field;
  while (reader.Next(&field)) out->push_back(field);
  return !reader.Failed();
}

std::string ExtensionOidText(std::string_view oidContent) {
  // Real extension OIDs are a few octets.
  constexpr size_t kMaxSpelledOut = 64;
  std::string dotted;
  if (oidContent.size() > kMaxSpelledOut ||
      !asn1::DecodeOidContent(reinterpret_cast<const uint8_t*>(oidContent.data()),
                              oidContent.size(), dotted)) {
    return "(an OID of " + std::to_string(oidContent.size()) + " octets)";
  }
  return dotted;
}

const ExtensionField* RepeatedExtension(const std::vector<ExtensionField>& list) {
  // The set holds views into the list, so OIDs are compared by content; the field returned is the
  // second occurrence.
  std::unordered_set<std::string_view> seen;
  for (const ExtensionField& field : list) {
    if (!seen.insert(field.oid).second) return &field;
  }
  return nullptr;
}

const ExtensionField* FindExtension(const std::vector<ExtensionField>& list,
                                    std::string_view oidContent) {
  for (const ExtensionField& field : list) {
    if (field.oid == oidContent) return &field;
  }
  return nullptr;
}

}  // namespace krohost
