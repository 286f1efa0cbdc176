// kro-host crl: decode a CRL file through the CRL module's FacetTable and
// print its <CRL> view, its field answers, or whether a serial is revoked.
#pragma once

namespace krohost {

// argv holds the arguments after "crl". Exit code 0, 1 when the file does not
// load or decode or the module refuses the question, 2 for a usage error;
// the serial check (--serial, --cert) exits 0 for not revoked and 3 for
// revoked.
int CrlCommand(int argc, char** argv);

}  // namespace krohost
