/*
 * Pulls the bytes of an extension value: the extnValue content through NodeContent, and that DER
 * decoded as one primitive by Krnl::DerPrimitiveText.
 */
#include "modules/pkix/extensions/ext_value.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"

namespace x509 {

std::string ExtnValueContent(const Krnl::RefPtr<asn1::AObj>& value,
                             const Krnl::RefPtr<std::string>& input) {
  return NodeContent(value, input);
}

std::string PrimitiveText(const std::string& der, unsigned char* tag) {
  unsigned char first = 0;
  std::string text;
  // Clearing on failure makes the result empty whatever the decoder wrote into `text`.
  if (Krnl::DerPrimitiveText(der, &first, text) != KRO_OK) text.clear();
  // Empty input reports tag 0, whatever the decoder left in `first`.
  if (tag != nullptr) *tag = der.empty() ? 0 : first;
  return text;
}

}  // namespace x509
