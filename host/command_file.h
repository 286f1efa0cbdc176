// The one file reader of kro-host's commands: a named file or, for "-",
// standard input, read whole. A file that cannot be opened or read is
// reported as "kro-host: FILE: <reason>" on standard error.
#pragma once

#include <string>
#include <vector>

namespace krohost {

// The whole of `path` ("-": standard input) into `out`; false, with the
// reason from errno on standard error, when it cannot be read.
bool ReadCommandFile(const std::string& path, std::string* out);

// PEM labels (RFC 7468) of what the commands read.
inline const std::vector<std::string> kCertificatePem{"CERTIFICATE"};
inline const std::vector<std::string> kCrlPem{"X509 CRL"};
inline const std::vector<std::string> kPrivateKeyPem{"PRIVATE KEY", "EC PRIVATE KEY"};
// OCSP responses have no standard label: the first block.
inline const std::vector<std::string> kFirstPemBlock{};

// The file as the decoder modules take it: CertificateInput of its bytes,
// PEM from the first block labelled with one of `labels` ("CERTIFICATE",
// "X509 CRL", ...; empty: the first block).
bool ReadInputFile(const std::string& path, const std::vector<std::string>& labels,
                   std::string* out);

}  // namespace krohost
