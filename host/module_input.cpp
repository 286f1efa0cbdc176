#include "host/module_input.h"

#include <cstdio>

#include "host/cert_reader.h"
#include "host/command_file.h"
#include "host/visible_text.h"
#include "modules/ocsp_response/response_slots.h"
#include "modules/x509/module/cert_facet_slots.h"

namespace krohost {

namespace {

constexpr std::string_view kCertificateLabels[] = {"CERTIFICATE"};
constexpr std::string_view kCrlLabels[] = {"X509 CRL"};

}  // namespace

// Constant: no allocation before main, where a failed one could not be
// answered.
constinit const ModuleInput kCertificateInput{
    kCertificateLabels, x509::kMaxCertificateInput, "a certificate", "the certificate module"};
constinit const ModuleInput kCrlInput{kCrlLabels, kModuleInputLimit, "a CRL", "the CRL module"};
constinit const ModuleInput kOcspResponseInput{
    {}, ocspresp::kMaxResponseInput, "an OCSP response", "the OCSP response module"};

bool ReadModuleInput(const std::string& path, const ModuleInput& input, std::string* out,
                     PemLayout* layout) {
  if (!ReadInputFile(path, input.pemLabels, out, layout)) return false;
  if (out->size() <= input.cap) return true;
  std::fprintf(stderr,
               "kro-host: %s does not load as %s (larger than %llu bytes, the most %s "
               "takes)\n",
               ShownFileName(path).c_str(), input.kind, static_cast<unsigned long long>(input.cap),
               input.module);
  *out = std::string();
  return false;
}

}  // namespace krohost
