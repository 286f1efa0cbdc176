// The <SubjPubKeyInfo> element of the certificate document.
#pragma once

#include <ostream>

#include "modules/pkix/spki/spki_info.h"

namespace x509 {

// Writes <SubjPubKeyInfo> with the algorithm, the key items and the key
// length; writes nothing for a record without key and without spki node.
void WriteSpkiXml(const SpkiInfo& record, std::ostream& out);

}  // namespace x509
