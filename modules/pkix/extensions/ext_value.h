// The ways an extension body (or a query) obtains an extension value.
//
// - Re-parsed value: the extnValue content (the DER of the extension value)
//   parsed as a temporary handle of the module's handle registry
//   (CkroTempParse, modules/pkix/extensions/temp_parse.h).
// - Primitive text: that DER decoded as one DER primitive (PrimitiveText).
// - The extnValue node itself.
#pragma once

#include <string>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

// Content octets of the extnValue OCTET STRING (the DER of the value); empty
// when the node or the input is unset.
std::string ExtnValueContent(const Krnl::RefPtr<asn1::AObj>& value,
                             const Krnl::RefPtr<std::string>& input);

// Content octets of one DER primitive (the whole content of a constructed
// element); empty when the bytes do not decode. `tag` (optional) receives
// the first byte, 0 for empty bytes.
std::string PrimitiveText(const std::string& der, unsigned char* tag = nullptr);

}  // namespace x509
