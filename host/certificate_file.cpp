#include "host/certificate_file.h"

#include <cstdint>
#include <cstdio>

#include <sys/stat.h>

#include "host/module_input.h"
#include "host/visible_text.h"
#include "kernel/input/der_loader.h"

namespace krohost {

namespace {

// True when `name` names nothing in the current folder: no file, folder or
// link, dangling or not. A name that lstat cannot look at (the folder may
// not be searched) is one that openssl cannot create either.
bool NamesNothing(const std::string& name) {
  struct stat named {};
  return lstat(name.c_str(), &named) != 0;
}

// The file a command writes one certificate to: the first of "one.pem",
// "single.pem", "one-2.pem", ... that names nothing in the current folder,
// so that running it changes no file there: not the file read or piped in,
// another file of the command line, nor one that an earlier command wrote.
std::string OutputName() {
  for (int n = 1;; ++n) {
    std::string name = n == 1   ? std::string("one.pem")
                       : n == 2 ? std::string("single.pem")
                                : "one-" + std::to_string(n - 1) + ".pem";
    if (NamesNothing(name)) return name;
  }
}

// A command a user can type that writes one certificate of `path` to a
// file of its own, and what it is said to do: openssl reads PEM and DER
// alike, Base64 text once `base64 -di` has decoded it. openssl takes a name
// with a colon in it for a URL ("http://", "scheme://" after its first
// colon) and fetches it or fails, so such a file is redirected to it.
std::string OneCertificateCommand(const std::string& path, bool base64) {
  const bool standardInput = path == "-";
  const std::string out = " -out " + OutputName();
  std::string command;
  if (base64) {
    command = (standardInput ? "base64 -di" : "base64 -di " + ShellWord(path)) +
              " | openssl x509" + out;
  } else if (standardInput) {
    command = "openssl x509" + out;
  } else if (path.find(':') != std::string::npos) {
    command = "openssl x509" + out + " < " + ShellWord(path);
  } else {
    command = "openssl x509 -in " + ShellWord(path) + out;
  }
  return command + " writes one" + (standardInput ? " of standard input" : "");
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
