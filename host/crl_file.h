// A CRL file as `kro-host crl` reads it, once: the part the module takes
// (PEM from its X509 CRL block on), the DER the module's loader decodes of
// it, what is handed to the module, and whether the file holds more than
// its one list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/cert_reader.h"

namespace krohost {

class CrlFile {
 public:
  // Reads `path` ("-": standard input) with ReadModuleInput; false with the
  // reason on standard error.
  bool Read(const std::string& path);

  // The DER the module's loader decodes: the PEM body, decoded once here,
  // or the bytes as read.
  std::string_view Der() const { return body_.empty() ? std::string_view(text_) : body_; }
  // What the module is given. Of PEM whose body starts with a SEQUENCE that
  // ends within it, that SEQUENCE alone: the loader takes it as the DER it
  // is and need not decode the text again. Anything else as read, so that
  // the module's loader and its messages see what they always saw.
  std::string_view Handed() const;

  // What the file holds besides its one list, as messages say it after the
  // file's name; `holds` is empty when it holds one list and nothing after
  // it but padding.
  struct More {
    std::string holds;     // " holds 2 CRLs", " holds data after its CRL", ...
    const char* question;  // what a refused question adds
    const char* shown;     // what the listing and --fields add
  };
  // " holds N CRLs" (N X509 CRL blocks), " holds data after its CRL" (of
  // the DER the module decodes), or, of PEM, " holds data that is no text
  // outside its X509 CRL block" (DER beside the block, say; text around a
  // block is explanatory and stays ignored).
  More MoreThanOneList() const;

  // Frees the file's bytes.
  void Clear();

 private:
  std::string text_;  // the module input as read (PEM from its block on)
  std::string body_;  // the decoded PEM body; empty for anything else
  uint64_t firstEnd_ = 0;  // where the body's first SEQUENCE ends; 0: none
  PemLayout layout_;
};

}  // namespace krohost
