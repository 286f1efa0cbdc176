#include "host/certificate_file.h"

#include <cstdint>
#include <cstdio>

#include "host/module_input.h"
#include "host/visible_text.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

// A command a user can type that writes one certificate of `path` to a
// file of its own, and what it is said to do: openssl reads PEM and DER
// alike, Base64 text once `base64 -di` has decoded it. The file written is
// never `path` itself.
std::string OneCertificateCommand(const std::string& path, bool base64) {
  const bool standardInput = path == "-";
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  const std::string out = name == "one.pem" ? "single.pem" : "one.pem";
  std::string command;
  if (base64) {
    command = standardInput ? "base64 -di | openssl x509" : "base64 -di " + ShellWord(path) +
                                                                " | openssl x509";
  } else {
    command = standardInput ? "openssl x509" : "openssl x509 -in " + ShellWord(path);
  }
  return command + " -out " + out + " writes one" + (standardInput ? " of standard input" : "");
}

}  // namespace

bool CertificateFile::Read(const std::string& path) {
  body_ = std::string();
  if (!ReadModuleInput(path, kCertificateInput, &text_, &layout_)) return false;
  pem_ = Krnl::ExtractPemBody(static_cast<int64_t>(text_.size()), body_, text_.data());
  return true;
}

WholeFileFault CertificateFile::LayoutFault() const {
  return krohost::LayoutFault(layout_, kCertificateItem);
}

WholeFileFault CertificateFile::Fault() const {
  return WholeFileFaultOf(layout_, Der(), kCertificateItem);
}

bool CertificateFile::Refused(const std::string& path, bool decoded) const {
  const WholeFileFault fault =
      decoded ? Fault() : LayoutOrCountFault(layout_, Der(), kCertificateItem);
  if (fault.kind == WholeFileFault::Kind::kNone) return false;
  std::string alone;
  if (fault.kind == WholeFileFault::Kind::kBlocks) {
    alone = ": give one alone (" + OneCertificateCommand(path, layout_.base64) + ")";
  }
  std::fprintf(stderr, "kro-host: %s%s%s\n", ShownFileName(path).c_str(), fault.holds.c_str(),
               alone.c_str());
  return true;
}

const char* CertificateFile::ShownTail(const WholeFileFault& fault) {
  using Kind = WholeFileFault::Kind;
  switch (fault.kind) {
    case Kind::kLayout:
      return fault.inBase64Text ? ": only the certificate its Base64 decodes to is shown"
                                : ": only the certificate of its block is shown";
    case Kind::kBlocks:
    case Kind::kDataAfter:
      return ": only the first certificate is shown";
    case Kind::kDerBegin:
      return ": only its DER certificate is shown";
    case Kind::kNone:
    case Kind::kNoBlock:
      break;
  }
  return nullptr;
}

}  // namespace krohost
