/*
 * Splits a DER tbsCertList into its optional tail elements. The outer SEQUENCE is checked first,
 * then one DerReader walks the fields in order, and each optional field is taken only when its tag
 * matches. The read fails when anything is left over or the reader itself failed.
 */
#include "host/tbs_cert_list.h"

#include "kernel/asn1/tags.h"

namespace krohost {

namespace {

// The context-specific constructed tag [0] that wraps crlExtensions.
constexpr uint16_t kCrlExtensions = 0xA0;

}  // namespace

bool IsDerTime(const DerElement& element) {
  return element.tag == asn1::kTagUtcTime || element.tag == asn1::kTagGeneralizedTime;
}

bool ReadTbsCertList(std::string_view tbs, TbsCertListParts* parts) {
  *parts = TbsCertListParts{};
  DerElement root;
  if (!ReadSingleDer(tbs, asn1::kTagSequence, &root)) return false;
  DerReader fields(root.content);
  DerElement field;
  // `more` says whether `field` holds an element not yet consumed, and each accepted field reads
  // the next one.
  bool more = fields.Next(&field);
  if (more && field.tag == asn1::kTagInteger) more = fields.Next(&field);  // version
  for (int i = 0; i < 2; ++i) {  // signature, issuer
    if (!more || field.tag != asn1::kTagSequence) return false;
    more = fields.Next(&field);
  }
  if (!more || !IsDerTime(field)) return false;  // thisUpdate
  more = fields.Next(&field);
  if (more && IsDerTime(field)) {
    parts->hasNextUpdate = true;
    parts->nextUpdate = field;
    more = fields.Next(&field);
  }
  if (more && field.tag == asn1::kTagSequence) {
    parts->hasEntries = true;
    parts->entries = field;
    more = fields.Next(&field);
  }
  if (more && field.tag == kCrlExtensions) {
    parts->hasExtensions = true;
    parts->extensions = field;
    more = fields.Next(&field);
  }
  // An element that matched no step, such as a third Time, leaves `more` true and makes the result
  // false.
  return !more && !fields.Failed();
}

}  // namespace krohost
