// A CRL file as `kro-host crl` reads it, once: the part the module takes
// (PEM from its X509 CRL block on), the DER the module's loader decodes of
// it, what is handed to the module, and whether the file holds more than
// its one list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/input_doors.h"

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
  // ends within it, the body as the loader would take it of the text: the
  // SEQUENCE alone, or for one of indefinite length the whole body (which
  // the loader keeps whole, as it keeps DER), unless that body would read as
  // PEM again. The loader need not decode the text again. Anything else as
  // read, so that the module's loader and its messages see what they always
  // saw.
  std::string_view Handed() const;

  // What the file holds besides its one list, as messages say it after the
  // file's name; `holds` is empty when it holds one list and nothing after
  // it but padding, and, of PEM, nothing beside its block but explanatory
  // text. Every octet of such a file is read into the answer, is padding
  // or is text outside the block.
  struct More {
    std::string holds;     // " holds 2 CRLs", " holds data after its CRL", ...
    const char* question;  // what a refused question adds
    const char* shown;     // what the listing and --fields add; NULL: they say nothing
    // Told whether or not the list decodes, in place of "does not decode":
    // PEM that readers would read apart. The rest is looked at only once
    // the list decodes.
    bool ofLayout = false;
  };
  // WholeFileFaultOf the file, as a CRL: of Base64 text, a fault of its
  // grammar; of PEM, as read or as the file's Base64 decodes to, " is PEM
  // but holds data that is no text" (anywhere: DER beside the block, say),
  // " holds a line with more than a PEM marker on it", " holds a PEM marker
  // line in the body of its X509 CRL block", or a fault of the block's body
  // with its line. Then " holds N CRLs" (N X509 CRL blocks), " holds data
  // after its CRL" (of the DER the module decodes, after a first element of
  // any outer tag), of DER " holds \"-----BEGIN X509 CRL-----\"" (a PEM
  // reader would read the block it starts), and of PEM " holds no X509 CRL
  // block" (a block of another label is read; the listing says nothing of
  // it).
  More MoreThanOneList() const;

  // Frees the file's bytes.
  void Clear();

 private:
  std::string text_;        // the module input as read (PEM from its block on)
  std::string body_;        // the decoded PEM body; empty for anything else
  uint64_t handedEnd_ = 0;  // how much of the body is handed over; 0: the text
  InputLayout layout_;
};

}  // namespace krohost
