// The <Exts> element of the certificate document: one <Ext> per extension
// with its OID, its criticality and a body chosen by the OID.
#pragma once

#include <ostream>
#include <string>

#include "kernel/core/ref_ptr.h"
#include "modules/pkix/extensions/extension_map.h"

namespace asn1 {
class AObj;
}

namespace x509 {

// Writes <Exts>, one <Ext> per entry of the map in its order, </Exts>.
std::ostream& WriteExtensionsXml(const ExtensionMap& map, std::ostream& out);

// One <Ext> block: <Ext>, <ExtOID val=.../>, <Crit val=.../>, the body,
// </Ext>. `value` is the extnValue OCTET STRING node.
void WriteExtensionXml(const std::string& oid, bool critical, const Krnl::RefPtr<asn1::AObj>& value,
                       const Krnl::RefPtr<std::string>& input, std::ostream& out);

// The body alone, chosen by the OID (the generic <Value val=hex/> for OIDs
// without a dedicated body).
void WriteExtensionBody(const std::string& oid, const Krnl::RefPtr<asn1::AObj>& value,
                        const Krnl::RefPtr<std::string>& input, std::ostream& out);

}  // namespace x509
