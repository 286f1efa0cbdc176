// What kro-host's commands hand to a decoder module whole: the certificate,
// the CRL and the OCSP response, each read from its file (PEM from the block
// of its own label on) and checked against the most its module takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace krohost {

struct InputLayout;

struct ModuleInput {
  std::span<const std::string_view> pemLabels;  // RFC 7468 labels; none: the first block
  uint64_t cap;                        // the most bytes the module takes
  const char* kind;                    // as messages name it: "a certificate"
  const char* module;                  // "the certificate module"
};

// The certificate module takes 1 MiB as given, PEM text included. Of PEM,
// the first block labelled as openssl reads a certificate (CERTIFICATE,
// X509 CERTIFICATE, TRUSTED CERTIFICATE); the whole text is looked at.
extern const ModuleInput kCertificateInput;
// The CRL module takes what any module takes (kModuleInputLimit).
extern const ModuleInput kCrlInput;
// OCSP responses have no standard label: the first block; 4 MiB.
extern const ModuleInput kOcspResponseInput;

// ReadInputFile of `path`, refused when what would be handed over is larger
// than the module takes: "kro-host: FILE does not load as a certificate
// (larger than 1048576 bytes, the most the certificate module takes)" on
// standard error. `layout`, when given, tells what the file holds outside
// the part handed over (InputLayout).
bool ReadModuleInput(const std::string& path, const ModuleInput& input, std::string* out,
                     InputLayout* layout = nullptr);

}  // namespace krohost
