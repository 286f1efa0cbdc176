// A certificate file as kro-host's commands read it: what is handed to the
// certificate module (of PEM, the text of its first block of a label that
// openssl reads a certificate from; what follows it, the rest of a chain,
// is neither read nor checked), and what the file holds besides that one
// certificate.
#pragma once

#include <string>
#include <string_view>

#include "host/input_doors.h"
#include "host/whole_file.h"

namespace krohost {

class CertificateFile {
 public:
  // Reads `path` ("-": standard input) with ReadModuleInput; false with the
  // reason on standard error.
  bool Read(const std::string& path);

  // What the module is given.
  std::string_view Handed() const { return text_; }

  // The layout's fault, told whether or not the certificate decodes.
  WholeFileFault LayoutFault() const;
  // Every fault (WholeFileFaultOf), once the certificate decodes: of PEM,
  // of the block's decoded body.
  WholeFileFault Fault() const;

  // True, with "kro-host: FILE holds ..." on standard error, when a question
  // or a request may not be built on the certificate of `path`: of one that
  // `decoded`, any fault; of one that did not, the layout's.
  bool Refused(const std::string& path, bool decoded) const;

  // What `cert` adds to a fault where it shows the certificate all the
  // same: ": only the certificate of its block is shown", ...; NULL where
  // what it shows is all it reads.
  static const char* ShownTail(const WholeFileFault& fault);

 private:
  std::string text_;
  InputLayout layout_;
};

}  // namespace krohost
