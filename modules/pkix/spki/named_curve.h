// Named elliptic curves expanded to explicit parameters: prime curves from
// the table the build writes with Crypto++ (prime_curve_table.h), binary
// curves with the library's curve table at run time.
#pragma once

#include <cryptopp/ec2n.h>
#include <cryptopp/eccrypto.h>
#include <cryptopp/ecp.h>

#include <string>

#include "kernel/runtime/kro_status.h"
#include "modules/pkix/spki/spki_info.h"

namespace x509 {

// Initialises the parameters from a named curve's dotted OID text. KRO_OK, or
// KRO_E_INVALID_ARG when the text is no OID or the library does not know the
// curve (its exception is caught here). A failed allocation throws
// std::bad_alloc.
kroStatus LoadPrimeCurve(CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& params,
                         const std::string& dottedOid);
kroStatus LoadBinaryCurve(CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N>& params,
                          const std::string& dottedOid);

// Explicit DER encoding of a named curve's ECParameters (SEQUENCE {version 1,
// fieldID, curve, uncompressed base point, order, cofactor}), from the prime
// curves' table first; empty when neither table knows the OID (dotted text
// as the kernel writes it). A failed allocation throws std::bad_alloc.
std::string ExplicitCurveParameters(const std::string& dottedOid);

// DER of a SubjectPublicKeyInfo equivalent to `record` with the named curve
// replaced by its explicit parameters; empty when the record is no
// ecPublicKey with a named curve and a public key, or the curve is unknown.
std::string ExpandNamedCurve(const SpkiInfo& record);

}  // namespace x509
