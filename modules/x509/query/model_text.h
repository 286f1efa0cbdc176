// The certificate model's text operations shared by the field queries and the
// document. They read the model (which knows nothing of them) under its
// ModelLock.
#pragma once

#include <cstdint>
#include <string>

#include "modules/x509/model/certificate_model.h"

namespace x509 {

// Both outputs 0, then cA TRUE of basicConstraints sets *isCA and equal
// short names of issuer and subject set *selfIssued.
void BasicConstraintsFlags(const CertificateModel& model, int32_t* isCA, int32_t* selfIssued);
// The first element of the validity-model extension's value: dotted text of
// an OID, content octets otherwise; empty when absent.
void ValidityModelText(const CertificateModel& model, std::string& out);
// The whole encoding of the directory name that is the first cRLIssuer
// GeneralName of the first CRL distribution point; empty otherwise.
void CrlDpNameText(const CertificateModel& model, std::string& out);

}  // namespace x509
