// Fuzz target of kro-host's reading of a CRL's critical extensions: the
// input as a whole list (its tbsCertList found first, as the command does
// with the DER it holds) and as a tbsCertList.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/crl_critical_extensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view tbs;
  if (krohost::TbsOfCertificateList(input, &tbs)) krohost::UnprocessedCriticalExtension(tbs);
  krohost::UnprocessedCriticalExtension(input);
  return 0;
}
