// kro-host ocsp and ocsp-request: the OCSP response decoder and the OCSP
// request builder driven through their tables.
#pragma once

namespace krohost {

// kro-host ocsp [--module PATH] [--cert-module PATH] [--fields] FILE
// Prints the <OCSPResponse> text (the embedded certificate rendered by a
// certificate manager over kroX509Reader.so), or with --fields the answers
// of the query slots. Exit code 0; 1 when the response does not decode or
// its status is not successful (named on standard error); 2 for a usage
// error.
int OcspCommand(int argc, char** argv);

// kro-host ocsp-request CERT ISSUER [SIGNER KEY]
// Writes the DER of an OCSP request for CERT (issued by ISSUER) to standard
// output: CertID with SHA-1, and with SIGNER and KEY (PKCS#8 RSA or EC, or
// SEC1 EC; PEM or DER) requestorName and a signature (SHA-256 with RSA or
// ECDSA). ISSUER must have issued CERT and KEY must belong to SIGNER. Exit
// code 0, 1 on failure, 2 for a usage error.
int OcspRequestCommand(int argc, char** argv);

}  // namespace krohost
