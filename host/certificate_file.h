// A certificate file as kro-host's commands read it: what is handed to the
// certificate module (of PEM, the text of its first block of a label that
// openssl reads a certificate from), and what the whole file holds besides
// that one certificate. A question or a request is built only on a file of
// one certificate: of a chain, openssl reads the next certificate where it
// cannot decode the first, so the host cannot know which one a peer reads.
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
  // `decoded`, any fault; of one that did not, the layout's or a second
  // certificate (LayoutOrCountFault). A file of more than one says how to
  // write one alone: "FILE holds 3 certificates: give one alone (openssl
  // x509 -in FILE -out one.pem writes one)".
  bool Refused(const std::string& path, bool decoded) const;

  // What `cert` adds to a fault where it shows the certificate all the
  // same: ": only the certificate of its block is shown", ...; NULL where
  // what it shows is all it reads.
  static const char* ShownTail(const WholeFileFault& fault);

 private:
  // The DER the module decodes: the PEM body, decoded once here, or the
  // bytes as read.
  std::string_view Der() const { return pem_ ? std::string_view(body_) : text_; }

  std::string text_;
  bool pem_ = false;  // `text_` is PEM, whose body is `body_`
  std::string body_;
  InputLayout layout_;
};

}  // namespace krohost
