// kro-host cert: decode a certificate file through the certificate module's
// FacetTable and print its <Certificate> XML, or the field query answers.
#pragma once

namespace krohost {

// argv holds the arguments after "cert". Exit code 0, 1 when the file does
// not load or decode, 2 for a usage error.
int CertCommand(int argc, char** argv);

}  // namespace krohost
