#include "host/crl_file.h"

#include "host/module_input.h"
#include "kernel/input/der_loader.h"

namespace krohost {

bool CrlFile::Read(const std::string& path) {
  Clear();
  if (!ReadModuleInput(path, kCrlInput, &text_, &layout_)) return false;
  Krnl::ExtractPemBody(static_cast<int64_t>(text_.size()), body_, text_.data());
  if (!body_.empty() &&
      Krnl::FirstSequenceTail(body_.data(), static_cast<int64_t>(body_.size())) !=
          Krnl::DerTail::kNone) {
    firstEnd_ = Krnl::FirstElementEnd(body_.data(), static_cast<int64_t>(body_.size()));
  }
  return true;
}

std::string_view CrlFile::Handed() const {
  if (firstEnd_ == 0) return text_;
  return std::string_view(body_).substr(0, static_cast<size_t>(firstEnd_));
}

CrlFile::More CrlFile::MoreThanOneList() const {
  const std::string_view der = Der();
  if (layout_.labelledBlocks > 1) {
    return {" holds " + std::to_string(layout_.labelledBlocks) + " CRLs",
            ": give each its own file", ": only the first CRL is shown"};
  }
  if (Krnl::FirstSequenceTail(der.data(), static_cast<int64_t>(der.size())) ==
      Krnl::DerTail::kData) {
    return {" holds data after its CRL", "", ": only the first CRL is shown"};
  }
  if (layout_.controlOutside) {
    return {layout_.labelledBlocks == 1 ? " holds data that is no text outside its X509 CRL block"
                                        : " holds data that is no text outside its PEM block",
            "", ": only the CRL of its block is shown"};
  }
  return {"", "", ""};
}

void CrlFile::Clear() {
  text_ = std::string();
  body_ = std::string();
  firstEnd_ = 0;
  layout_ = PemLayout{};
}

}  // namespace krohost
