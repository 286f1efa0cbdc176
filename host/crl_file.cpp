#include "host/crl_file.h"

#include <utility>

#include "host/module_input.h"
#include "host/whole_file.h"
#include "kernel/input/der_loader.h"

namespace krohost {

bool CrlFile::Read(const std::string& path) {
  Clear();
  if (!ReadModuleInput(path, kCrlInput, &text_, &layout_)) return false;
  Krnl::ExtractPemBody(static_cast<int64_t>(text_.size()), body_, text_.data());
  const auto size = static_cast<int64_t>(body_.size());
  if (!body_.empty() && Krnl::FirstSequenceTail(body_.data(), size) != Krnl::DerTail::kNone) {
    // The loader keeps an indefinite-length first element with all that
    // follows it, and the module's identity hashes what it keeps: the same
    // body as its DER twin gives the same identity. A body that reads as
    // PEM itself is cut to its SEQUENCE, which the loader takes as DER.
    const bool indefinite = static_cast<uint8_t>(body_[1]) == 0x80;
    handedEnd_ = indefinite && !Krnl::StartsAsPem(body_.data(), size)
                     ? body_.size()
                     : Krnl::FirstElementEnd(body_.data(), size);
  }
  return true;
}

std::string_view CrlFile::Handed() const {
  if (handedEnd_ == 0) return text_;
  return std::string_view(body_).substr(0, static_cast<size_t>(handedEnd_));
}

CrlFile::More CrlFile::MoreThanOneList() const {
  using Kind = WholeFileFault::Kind;
  WholeFileFault fault = WholeFileFaultOf(layout_, Der(), kCrlItem);
  switch (fault.kind) {
    case Kind::kNone:
      break;
    case Kind::kLayout:
      return {std::move(fault.holds), "",
              fault.inBase64Text ? ": only the CRL its Base64 decodes to is shown"
                                 : ": only the CRL of its block is shown",
              true};
    case Kind::kBlocks:
      return {std::move(fault.holds), ": give each its own file", ": only the first CRL is shown"};
    case Kind::kDataAfter:
      return {std::move(fault.holds), "", ": only the first CRL is shown"};
    case Kind::kDerBegin:
      return {std::move(fault.holds), "", ": only its DER list is shown"};
    case Kind::kNoBlock:
      // The listing shows the block it reads, and says nothing of it.
      return {std::move(fault.holds), "", nullptr};
  }
  return {"", "", ""};
}

void CrlFile::Clear() {
  text_ = std::string();
  body_ = std::string();
  handedEnd_ = 0;
  layout_ = InputLayout{};
}

}  // namespace krohost
