// The ways an extension body obtains its value besides the re-parsed tree
// (CkroTempParse, modules/x509/model/temp_parse.h):
// - the extnValue content, the DER of the extension value;
// - primitive text: that DER decoded as one DER primitive.
#pragma once

#include <string>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace Krnl {

// Content octets of the extnValue OCTET STRING (the DER of the value); empty
// when the node is unset.
std::string ExtnValueContent(const RefPtr<asn1::AObj>& value, const RefPtr<std::string>& input);

// Content octets of one DER primitive (the whole content of a constructed
// element); empty when the bytes do not decode. `tag` (optional) receives
// the first byte, 0 for empty bytes.
std::string PrimitiveText(const std::string& der, unsigned char* tag = nullptr);

}  // namespace Krnl
