// The <Certificate> document of a certificate model.
#pragma once

#include <ostream>

#include "modules/x509/model/certificate_model.h"

namespace x509 {

// Writes the document under the model's ModelLock.
void WriteCertificateXml(const CertificateModel& model, std::ostream& out);

}  // namespace x509
