// kro-host oid: the OID registry's answers for OIDs, names, algorithm URIs
// and signature-name pairs, and its conversions between dotted text and DER.
#pragma once

namespace krohost {

// argv holds the arguments after "oid". Exit code 0 when every answer was
// found, 1 when one was not (or the module does not load), 2 for a usage
// error.
int OidCommand(int argc, char** argv);

}  // namespace krohost
