#include "host/certificate_file.h"

#include <cstdint>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "host/module_input.h"
#include "host/visible_text.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

// True when `name` in the current folder is the file `path` ("-": the file
// standard input was redirected from), by a link or by its own name.
bool IsFileRead(const std::string& path, const std::string& name) {
  struct stat read {};
  struct stat named {};
  const int got = path == "-" ? fstat(STDIN_FILENO, &read) : stat(path.c_str(), &read);
  if (got != 0 || stat(name.c_str(), &named) != 0) return false;
  return read.st_dev == named.st_dev && read.st_ino == named.st_ino;
}

// The file a command writes one certificate of `path` to, in the current
// folder: "one.pem", or where that is the file read (or bears its name),
// "single.pem", "one-2.pem", ...
std::string OutputName(const std::string& path) {
  const std::string_view base = std::string_view(path).substr(path.rfind('/') + 1);
  for (int n = 1;; ++n) {
    const std::string name = n == 1   ? std::string("one.pem")
                             : n == 2 ? std::string("single.pem")
                                      : "one-" + std::to_string(n - 1) + ".pem";
    if (name != base && !IsFileRead(path, name)) return name;
  }
}

// A command a user can type that writes one certificate of `path` to a
// file of its own, and what it is said to do: openssl reads PEM and DER
// alike, Base64 text once `base64 -di` has decoded it.
std::string OneCertificateCommand(const std::string& path, bool base64) {
  const bool standardInput = path == "-";
  std::string command;
  if (base64) {
    command = standardInput ? "base64 -di | openssl x509" : "base64 -di " + ShellWord(path) +
                                                                " | openssl x509";
  } else {
    command = standardInput ? "openssl x509" : "openssl x509 -in " + ShellWord(path);
  }
  return command + " -out " + OutputName(path) + " writes one" +
         (standardInput ? " of standard input" : "");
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
