/*
 * Defines the input rules of the certificate, CRL and OCSP response modules, and reads a file as
 * one module's input, refusing it when it is larger than that module takes.
 */
#include "host/module_input.h"

#include <cstdio>

#include "host/command_file.h"
#include "host/visible_text.h"
#include "host/whole_file.h"
#include "modules/ocsp_response/response_slots.h"
#include "modules/x509/module/cert_facet_slots.h"

namespace krohost {

// Constant: no allocation before main, where a failed one could not be
// answered.
constinit const ModuleInput kCertificateInput{kCertificateItem.readLabels,
                                              x509::kMaxCertificateInput, "a certificate",
                                              "the certificate module"};
// The CRL has no cap of its own, only the general int32 limit that every module length is held to.
constinit const ModuleInput kCrlInput{kCrlItem.readLabels, kModuleInputLimit, "a CRL",
                                      "the CRL module"};
// No labels: of PEM text, the first block is taken whatever its label.
constinit const ModuleInput kOcspResponseInput{{},
                                               ocspresp::kMaxResponseInput,
                                               "an OCSP response",
                                               "the OCSP response module"};

bool ReadModuleInput(const std::string& path, const ModuleInput& input, std::string* out,
                     InputLayout* layout) {
  if (!ReadInputFile(path, input.pemLabels, out, layout)) return false;
  // The size tested is what ReadInputFile left in `out`, the part handed over, not the file's
  // size. Exactly `cap` passes: a certificate of 1048576 bytes loads, and one of 1048577 is
  // refused.
  if (out->size() <= input.cap) return true;
  // After the message, `out` is emptied, so a refused file leaves no bytes for the caller.
  std::fprintf(stderr,
               "kro-host: %s does not load as %s (larger than %llu bytes, the most %s "
               "takes)\n",
               ShownFileName(path).c_str(), input.kind, static_cast<unsigned long long>(input.cap),
               input.module);
  *out = std::string();
  return false;
}

}  // namespace krohost
