// Fuzz target of kro-host's own reading of a CRL before it answers: the
// outer shape of the list (of definite or indefinite lengths), and its
// critical extensions, the input taken as a whole list (its tbsCertList
// found first, as the command does with the DER it holds) and as a
// tbsCertList.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/certificate_list_shape.h"
#include "host/crl_critical_extensions.h"
#include "kernel/input/der_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A list of that shape has an end within the input, and it alone decides:
  // the list cut there, or followed by more, reads the same.
  if (krohost::IsCertificateListShape(input)) {
    const uint64_t end = Krnl::FirstElementEnd(input.data(), static_cast<int64_t>(size));
    if (end == 0 || input[0] != 0x30 ||
        !krohost::IsCertificateListShape(input.substr(0, static_cast<size_t>(end))) ||
        !krohost::IsCertificateListShape(std::string(input) + "\x30")) {
      std::abort();
    }
  }
  std::string_view tbs;
  if (krohost::TbsOfCertificateList(input, &tbs)) krohost::UnprocessedCriticalExtension(tbs);
  krohost::UnprocessedCriticalExtension(input);
  return 0;
}
