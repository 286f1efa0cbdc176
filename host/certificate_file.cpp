#include "host/certificate_file.h"

#include <cstdint>
#include <cstdio>

#include "host/module_input.h"
#include "host/visible_text.h"
#include "kernel/input/der_loader.h"

namespace krohost {

bool CertificateFile::Read(const std::string& path) {
  return ReadModuleInput(path, kCertificateInput, &text_, &layout_);
}

WholeFileFault CertificateFile::LayoutFault() const {
  return krohost::LayoutFault(layout_, kCertificateItem);
}

WholeFileFault CertificateFile::Fault() const {
  std::string body;
  const bool pem = Krnl::ExtractPemBody(static_cast<int64_t>(text_.size()), body, text_.data());
  return WholeFileFaultOf(layout_, pem ? std::string_view(body) : std::string_view(text_),
                          kCertificateItem);
}

bool CertificateFile::Refused(const std::string& path, bool decoded) const {
  const WholeFileFault fault = decoded ? Fault() : LayoutFault();
  if (fault.kind == WholeFileFault::Kind::kNone) return false;
  std::fprintf(stderr, "kro-host: %s%s\n", ShownFileName(path).c_str(), fault.holds.c_str());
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
